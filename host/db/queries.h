// run_query, the one runner of the database queries, and the RowBuffer and QuerySink it
// fills: the rows of a prepared query handed one by one to the statement that asked.
#pragma once
#include <cstdint>
#include <vector>

#include <string>

#include "engine/values/value_cells.h"
#include "host/db/sql_statements.h"
#include "host/front_output.h"

struct sqlite3_stmt;

enum QueryMode : int {
    QUERY_INTO = 1,
    QUERY_ROWS = 2,
    QUERY_HASHES = 3,
    QUERY_FRONT_CELLS = 4,
    QUERY_FRONT_NAMED_CELLS = 5,
};

struct RowBuffer {
    uint8_t types[256];
    std::vector<char> text;
    int32_t column_count = 0;
    int32_t highest_column = 0;  // record_map: the highest %N of its text
    int32_t offsets[256];
    int32_t lengths[256];
};

struct QuerySink;
using RowCallback = int (*)(RowBuffer* rows, int32_t row, QuerySink* sink);

// What a statement collects; each collected value holds one reference until taken.
struct QuerySink {
    RowCallback row_callback = nullptr;
    std::vector<ValueHandle> values;
    std::vector<uint32_t> pairs;      // key word, value: record_hash, and the keys of one row
    std::vector<uint32_t> column_keys; // selectHash: the name id of each column
    RecordText* cells = nullptr;      // Z and Y records: the cells, row by row
    std::string header;               // Y records: the column-name fields
    int32_t destinations = 0;
    int32_t row_count = 0;
    void* context = nullptr;
    QuerySink() = default;
    QuerySink(const QuerySink&) = delete;
    QuerySink& operator=(const QuerySink&) = delete;
    ~QuerySink();
};

// The value of column j of the current row: a new Integer, Float or String.
ValueHandle make_cell_value(const RowBuffer* rows, int32_t column);

int32_t run_query(ValueHandle connection, ValueHandle sql, int mode, BindBuffer* binds, RowBuffer* rows,
                  QuerySink* sink);
