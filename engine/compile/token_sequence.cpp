// One TokenSequence per nesting level, made on first use and kept for later compilations.
#include "engine/compile/token_sequence.h"

#include <cstdlib>
#include <cstring>

#include "engine/values/errors.h"
#include "engine/values/snippet.h"

// Each live guard raises the nesting count, which selects the parse record, so an inner parse
// under its own guard leaves the enclosing record intact.
int compile_nesting = 0;

namespace {
// Guards count up before indexing, so depths 1 to 200 need 201 entries.
TokenSequence* sequences_by_level[COMPILE_NESTING_LIMIT + 1];
}

NestingGuard::NestingGuard(ErrorId error, const char* text)
{
    if (compile_nesting >= COMPILE_NESTING_LIMIT)
        raise_parse_row(error, make_snippet(text, 120));
    compile_nesting++;
}

TokenSequence& NestingGuard::fresh_sequence()
{
    TokenSequence*& sequence = sequences_by_level[compile_nesting];
    if (!sequence) {
        sequence = static_cast<TokenSequence*>(std::malloc(sizeof(TokenSequence)));
        if (!sequence)
            raise_eval_error(ERR_NO_MEMORY);
    }
    // A second call at the same depth returns this same record, discarding the earlier parse.
    sequence->count = 0;
    std::memset(sequence->levels, 0, sizeof sequence->levels);
    return *sequence;
}
