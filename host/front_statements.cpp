// The statements sendToFront and alertToFront: their operands evaluated, then the record
// that front_output writes for the value.
#include <string>

#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"
#include "engine/run/evaluator.h"
#include "engine/values/name_table.h"
#include "engine/values/value_hold.h"
#include "host/front_output.h"

// sendToFront(name) with a name or a String literal naming a variable, or
// sendToFront(name text, value).
ValueHandle send_value_to_front(uint8_t* op)
{
    int32_t n = operation_count(op);
    ValueHandle first = operation_operand(op, 0);
    if (n == 1) {
        if (value_type(first) == TYPE_STRING) {
            std::string name(string_text(first), static_cast<size_t>(string_length(first)));
            auto length = static_cast<int32_t>(name.size());
            uint32_t id = intern_name(name.data(), length, name_hash24(name.data(), length));
            ValueHold value(lookup_variable(id));
            send_named_value(name.c_str(), value.value);
            return VALUE_UNDEFINED;
        }
        if (value_type(first) != TYPE_NAME)
            raise_eval_error(ERR_FRONT_NAME_NOT_NAME);
        std::string name = name_text(first & 0xFFFFFF);
        ValueHold value(evaluate(first));
        send_named_value(name.c_str(), value.value);
        return VALUE_UNDEFINED;
    }
    ValueHold name(evaluate(first));
    if (value_type(name.value) != TYPE_STRING)
        raise_eval_error(ERR_FRONT_NAME_NOT_STRING);
    ValueHold value(evaluate(operation_operand(op, 1)));
    send_named_value(string_text(name.value), value.value);
    return VALUE_UNDEFINED;
}

// alertToFront(value): undefined, a String or an Error value.
ValueHandle send_alert_to_front(uint8_t* op)
{
    ValueHold value(evaluate(operation_operand(op, 0)));
    send_alert(value.value);
    return VALUE_UNDEFINED;
}
