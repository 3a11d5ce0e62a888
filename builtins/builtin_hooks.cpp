// The one place where the built-ins fill in the engine's hooks.
#include "builtins/builtin_hooks.h"

#include "builtins/date_text.h"
#include "builtins/regexp/regexp_compiler.h"
#include "builtins/regexp/regexp_source.h"
#include "engine/compile/tokenizer.h"
#include "engine/values/value_text.h"

void install_builtin_hooks()
{
    builtin_text_forms = {format_date_text, write_regexp_value_text};
    regexp_literal_compiler = regexp_compile_literal;
}
