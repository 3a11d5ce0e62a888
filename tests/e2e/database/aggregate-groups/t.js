function main() {
  var lib = "/usr/lib/x86_64-linux-gnu/libsqlite3.so.0";
  var db = openDb("sqlite", lib, "g.db");
  execute(db, "create table t(k text, g text, n integer, y integer)");
  execute(db, "insert into t values('a', 'x', 1, 2024), ('a', 'y', 2, 2025), ('a', 'x', 3, 2024), ('b', 'y', 5, 2024), ('b', null, 7, 2023)");
  console.log(sql_aggregate(db, "select 'x' union all select 'y' union all select 'x'", {group: 1, count: 0}));
  console.log(sql_aggregate(db, "select 'x' union all select 'y' union all select 'x'", {group: 1, count: 0}, ["y", "z"]));
  console.log(sql_aggregate(db, "select g, n from t where k = 'a' order by n", {group: 1, sum: 2, max: 2}));
  // an order bucket that no row reached keeps its start values
  console.log(sql_aggregate(db, "select g, n from t where k = 'a' order by n", {group: 1, max: 2, min: 2, sum: 2, count: 0, value: 2}, ["none", "x"]));
  // buckets restart with each segment; total and total_count cover rows outside the buckets
  console.log(sql_aggregate(db, "select k, g, n from t order by k, n", {key: 1, group: 2, sum: 3, total: 3, total_count: 0}));
  console.log(sql_aggregate(db, "select k, g, n from t order by k, n", {key: 1, group: 2, sum: 3, total: 3, total_count: 0}, ["y"]));
  // an integer group column matches the order-list Integer by its text
  console.log(sql_aggregate(db, "select y, n from t order by n", {group: 1, sum: 2}, [2024, 2023.0, 2025]));
  // several group columns, Array elements of the order list, names and Floats
  console.log(sql_aggregate(db, "select g, y, n from t order by n", {group: [1, 2], count: 0}));
  console.log(sql_aggregate(db, "select g, y, n from t order by n", {group: [1, 2], count: 0}, [["x", 2024], ["y", "2024"], [], "x"]));
  console.log(sql_aggregate(db, "select 'true', 1.5 union all select 'true', 1.5", {group: [1, 2], count: 0}, [[true, 1.50]]));
  // a null group cell forms an empty part of the tuple
  console.log(sql_aggregate(db, "select g, n from t where k = 'b'", {group: 1, value: 2}, [[], [null]]));
  // group values holding the tuple punctuation stay in their own buckets
  console.log(sql_aggregate(db, "select 'a:b' union all select 'a' union all select 'b)(a' union all select 'a:b'", {group: 1, count: 0}));
  console.log(sql_aggregate(db, "select 'a', 'b' union all select 'a:b', ''", {group: [1, 2], count: 0}, [["a:b", ""], ["a", "b"]]));
  // group columns without slots give only the totals
  console.log(sql_aggregate(db, "select g from t", {group: 1, total_count: 0}));
  closeDb(db, "commit");
}
