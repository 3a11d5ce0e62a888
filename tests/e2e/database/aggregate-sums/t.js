function main() {
  var lib = "/usr/lib/x86_64-linux-gnu/libsqlite3.so.0";
  var db = openDb("sqlite", lib, "s.db");
  execute(db, "create table t(k text, n integer, f real, s text)");
  execute(db, "insert into t values('a', 1, 0.5, 'x'), ('a', 2, 1.25, 'y'), ('b', 5, null, 'z')");
  console.log(sql_aggregate(db, "select k, n from t order by k, n", {key: 1, sum: 2}));
  console.log(sql_aggregate(db, "select k, n, f, s from t order by k, n",
    {key: 1, count: 0, sum: [2, 3], max: 2, min: [2, 3], average: [2, 3], value: 4}));
  console.log(sql_aggregate(db, "select n from t order by n", {sum: 1, total: 1, total_count: 0}));
  console.log(sql_aggregate(db, "select n from t where n > 1", {average: 1}));
  console.log(sql_aggregate(db, "select f from t where f is null", {average: 1, max: 1, min: 1, sum: 1, count: 0, value: 1}));
  console.log(sql_aggregate(db, "select n from t where n > 99", {sum: 1}));
  console.log(sql_aggregate(db, "select k, n from t where n > 99", {key: 1, sum: 2}));
  console.log(sql_aggregate(db, "select n from t order by n", {total_count: 0}));
  console.log(sql_aggregate(db, "select n from t order by n", {total: 1}));
  // a key that comes back after another starts a new segment
  console.log(sql_aggregate(db, "select k, n from t order by n desc", {key: 1, count: 0}));
  console.log(sql_aggregate(db, "select 'a' union all select 'b' union all select 'a'", {key: 1, count: 0}));
  // several key columns, integer and float keys
  console.log(sql_aggregate(db, "select k, n, f, 7 from t order by k, n", {key: [1, 4], sum: 2, total: 3}));
  console.log(sql_aggregate(db, "select n, f from t where f is not null", {key: [1, 2], count: 0}));
  // text cells read as numbers; empty and NULL cells are skipped
  console.log(sql_aggregate(db, "select '12' union all select '1.5' union all select '' union all select null",
    {sum: 1, max: 1, min: 1, average: 1, count: 0, value: 1}));
  console.log(sql_aggregate(db, "select '3' union all select '4'", {sum: 1, max: 1, min: 1}));
  console.log(sql_aggregate(db, "select 'abc'", {value: 1, count: 0}));
  // integer sums wrap, a Float makes the sum a Float
  console.log(sql_aggregate(db, "select 2147483647 union all select 1", {sum: 1}));
  console.log(sql_aggregate(db, "select 1 union all select 2.5", {sum: 1, max: 1, min: 1}));
  console.log(sql_aggregate(db, "select -2147483640 union all select 2147483640", {max: 1, min: 1}));
  // a whole number too large for an Integer stays a Float
  console.log(sql_aggregate(db, "select '10000000000'", {sum: 1}));
  // a segment longer than 32767 rows keeps its row count
  execute(db, "create table big(x integer)");
  execute(db, "insert into big with recursive c(x) as (select 1 union all select x + 1 from c where x < 40000) select x from c");
  console.log(sql_aggregate(db, "select x from big", {sum: 1, count: 0, total_count: 0}));
  // named markers are bound
  var lim = 2;
  console.log(sql_aggregate(db, "select n from t where n >= :lim", {sum: 1, count: 0}));
  closeDb(db, "commit");
}
