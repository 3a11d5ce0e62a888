// The String methods that search with a regular expression. search, str_match and
// str_matchAll are handlers of the String method table; replace, replaceAll and split call
// the RegExp forms here when their pattern or separator is a RegExp.
#pragma once
#include <cstdint>

#include "engine/run/builtin_method_table.h"

// The first non-empty match replaced; the receiver when there is none.
ValueHandle replace_regexp_match(const MethodCall& call, ValueHandle regexp, const char* replacement,
                                 int32_t replacement_length);
// Every non-empty match of a pattern with option g replaced (2732 without it); the receiver
// when none is.
ValueHandle replace_regexp_matches(const MethodCall& call, ValueHandle regexp, const char* replacement,
                                   int32_t replacement_length);
// The pieces between the non-empty matches, each followed by the match's group texts, at
// most limit (at least 1) of them.
ValueHandle split_by_regexp(const MethodCall& call, ValueHandle regexp, int32_t limit);

ValueHandle string_search(const MethodCall& call);
ValueHandle string_str_match(const MethodCall& call);
ValueHandle string_str_match_all(const MethodCall& call);
