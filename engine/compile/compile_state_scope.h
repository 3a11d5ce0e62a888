// CompileStateScope: the compiler state that a text compiled while the program runs borrows
// (eval, ${...} parts, record_map texts, the expressions of SQL bind markers).
#pragma once
#include <cstdint>

#include "engine/compile/tokenizer.h"
#include "engine/values/errors.h"
#include "engine/values/value_cells.h"

// Saves the loading module, the line counter, the line start and the stop-point mark, and
// puts them back when the scope ends, a raise unwinding through it included, so that the
// borrowed state never outlives the text it pointed into.
class CompileStateScope {
public:
    CompileStateScope() = default;
    CompileStateScope(const CompileStateScope&) = delete;
    CompileStateScope& operator=(const CompileStateScope&) = delete;
    ~CompileStateScope()
    {
        loading_module = module_;
        parse_line = line_;
        line_start = start_;
        compile_mark = mark_;
    }

private:
    int module_ = loading_module;
    uint16_t line_ = parse_line;
    const char* start_ = line_start;
    uint8_t mark_ = compile_mark;
};
