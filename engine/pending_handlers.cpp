// Opcode handlers whose constructs are not part of the program yet: each raises 2015 with
// the construct's name, so that compiled code using one fails clearly. A construct's own
// file replaces its line here when it is built.
#include "engine/errors.h"
#include "engine/evaluator.h"

#define NOT_BUILT(handler, construct) \
    ValueHandle handler(uint8_t*) { raise_eval_error(2015, "評価式不正 '%s'", construct); }

NOT_BUILT(regexp_construct, "RegExp(...)")
