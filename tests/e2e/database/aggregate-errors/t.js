var db, many = [], most = [], full = [];
function main() {
  var lib = "/usr/lib/x86_64-linux-gnu/libsqlite3.so.0";
  db = openDb("sqlite", lib, "e.db");
  execute(db, "create table t(k text, n integer)");
  execute(db, "insert into t values('a', 1), ('b', 2)");
  var i;
  for (i = 1; i <= 512; i++) many.push(1);
  for (i = 1; i <= 511; i++) full.push(1);
  for (i = 1; i <= 510; i++) most.push(1);
  var cases = [
    function () { return sql_aggregate(db, "select n from t where n = :1", {sum: 1}); },
    function () { return sql_aggregate(db, "select n from t", [1]); },
    function () { return sql_aggregate(db, "select n from t", 5); },
    function () { return sql_aggregate(db, "select n from t", {sum: 0}); },
    function () { return sql_aggregate(db, "select n from t", {max: "1"}); },
    function () { return sql_aggregate(db, "select n from t", {min: [1, 1.0]}); },
    function () { return sql_aggregate(db, "select n from t", {key: [1, -1], sum: 1}); },
    function () { return sql_aggregate(db, "select n from t", {total: [1]}); },
    function () { return sql_aggregate(db, "select n from t", {sum: 2}); },
    function () { return sql_aggregate(db, "select n from t", {key: 2, count: 0}); },
    function () { return sql_aggregate(db, "select n from t", {group: 3, count: 0}); },
    function () { return sql_aggregate(db, "select n from t", {total: 2}); },
    function () { return sql_aggregate(db, "select n from t", {key: many, sum: 1}); },
    function () { return sql_aggregate(db, "select n from t", {group: many, sum: 1}); },
    function () { return sql_aggregate(db, "select n from t", {sum: most, count: 0, max: [1, 1]}); },
    function () { return sql_aggregate(db, "select n from t", {sum: 1, columns: 1}); },
    function () { return sql_aggregate(db, "select n from t", {key: 1, group: 1}); },
    function () { return sql_aggregate(db, "select n from t", {}); },
    function () { return sql_aggregate(db, "select n from t", {group: 1, count: 0}, "x"); },
    function () { return sql_aggregate(db, "select n from t", {sum: 1}, ["x"]); },
    function () { return sql_aggregate(db, "select n from t", {group: 1, count: 0}, [{}]); },
    function () { return sql_aggregate(db, "select n from t", {group: 1, count: 0}, [[1, [2]]]); },
    function () { return sql_aggregate(db, "select k from t", {sum: 1}); },
    function () { return sql_aggregate(db, "select k from t", {average: 1}); },
    function () { return sql_aggregate(db, "select k from t", {total: 1}); },
    function () { return sql_aggregate(db, "select k from t", {max: 1}); },
    function () { return sql_aggregate(db, "select k from t", {min: 1}); },
    function () { return sql_aggregate(db, "select n from nothere", {sum: 1}); },
    function () { return sql_aggregate(5, "select n from t", {sum: 1}); },
    function () { return sql_aggregate(db, 5, {sum: 1}); },
    function () { return sql_aggregate(db, "select n from t where n = :{[1]}", {sum: 1}); }
  ];
  for (i = 0; i < cases.length; i++) {
    try { console.log(cases[i]()); } catch (e) { console.log(e); }
  }
  // 511 slots, key columns and group columns are still allowed
  console.log(sql_aggregate(db, "select n from t", {sum: most, count: 0}).length);
  console.log(sql_aggregate(db, "select n from t", {key: full, group: full, count: 0}));
  closeDb(db, "commit");
}
