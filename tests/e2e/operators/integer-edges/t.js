// Every arithmetic and comparison operator over a table of Integer, Float and String
// operands. Each pair runs in four forms: both operands variables, the left one a
// temporary, the right one a temporary, both temporaries; a row holds one left operand
// against every right one, an error shows as its code.
var VALUES = [0, 1, -1, 7, -3, 2147483647, -2147483648, 46341, 65536, 1.5, -0.5, "12", "2.5"];

function zero(v) { return typeof v == "string" ? "" : 0; }

function arith(op, k, a, b, za, zb) {
  if (op == "+") return k == 0 ? a + b : k == 1 ? (a + za) + b : k == 2 ? a + (b + zb) : (a + za) + (b + zb);
  if (op == "-") return k == 0 ? a - b : k == 1 ? (a + za) - b : k == 2 ? a - (b + zb) : (a + za) - (b + zb);
  if (op == "*") return k == 0 ? a * b : k == 1 ? (a + za) * b : k == 2 ? a * (b + zb) : (a + za) * (b + zb);
  if (op == "/") return k == 0 ? a / b : k == 1 ? (a + za) / b : k == 2 ? a / (b + zb) : (a + za) / (b + zb);
  if (op == "%") return k == 0 ? a % b : k == 1 ? (a + za) % b : k == 2 ? a % (b + zb) : (a + za) % (b + zb);
  return k == 0 ? a ** b : k == 1 ? (a + za) ** b : k == 2 ? a ** (b + zb) : (a + za) ** (b + zb);
}

function compare(op, k, a, b, za, zb) {
  if (op == "<") return k == 0 ? a < b : k == 1 ? (a + za) < b : k == 2 ? a < (b + zb) : (a + za) < (b + zb);
  if (op == "<=") return k == 0 ? a <= b : k == 1 ? (a + za) <= b : k == 2 ? a <= (b + zb) : (a + za) <= (b + zb);
  if (op == ">") return k == 0 ? a > b : k == 1 ? (a + za) > b : k == 2 ? a > (b + zb) : (a + za) > (b + zb);
  if (op == ">=") return k == 0 ? a >= b : k == 1 ? (a + za) >= b : k == 2 ? a >= (b + zb) : (a + za) >= (b + zb);
  if (op == "==") return k == 0 ? a == b : k == 1 ? (a + za) == b : k == 2 ? a == (b + zb) : (a + za) == (b + zb);
  if (op == "!=") return k == 0 ? a != b : k == 1 ? (a + za) != b : k == 2 ? a != (b + zb) : (a + za) != (b + zb);
  return k == 0 ? a === b : k == 1 ? (a + za) === b : k == 2 ? a === (b + zb) : (a + za) === (b + zb);
}

// The four forms of one pair: "r0/r1/r2/r3", each a value's text or an error code.
function forms(kind, op, a, b) {
  var text = "";
  for (var k = 0; k < 4; k++) {
    var r;
    try {
      r = kind == "arith" ? arith(op, k, a, b, zero(a), zero(b)) : compare(op, k, a, b, zero(a), zero(b));
      r = "" + r;
    } catch (e) {
      r = "E" + e.name;
    }
    text = text + (k > 0 ? "/" : "") + r;
  }
  return text;
}

function table(kind, ops) {
  for (var o = 0; o < ops.length; o++) {
    for (var i = 0; i < VALUES.length; i++) {
      var row = "";
      for (var j = 0; j < VALUES.length; j++)
        row = row + " " + forms(kind, ops[o], VALUES[i], VALUES[j]);
      console.log(ops[o] + " " + VALUES[i] + ":" + row);
    }
  }
}

// The values' texts, one blank between.
function line(values) { console.log(values.join(" ")); }

// Runs of three and four operands, with temporaries first and last.
function chains() {
  var big = 2147483647;
  var small = -2147483648;
  var two = 2;
  var half = 0.5;
  line([big + 1 + 1, (big + 0) + 1 + 1, big + 1 - 1, big - -1 - 1, (big + 0) - -1 - 1]);
  line([small - 1 + 1, (small + 0) - 1 + 1, small - 1 - 1, small * 2 * half, (small + 0) * two * half]);
  line([65536 * 65536 * 2, 46341 * 46341 - 1, (46341 + 0) * 46341 * 1, 94906267 * 94906267 % 1000003]);
  line([-7 % 3 % 2, (-7 + 0) % 3 % 2, 7 % -3 % 5, (7 + 0) % (-3 + 0) % (5 + 0), -7 % -3]);
  line([0 * -1, (0 + 0) * -1, 0 * -1.5, -0.5 * 0, 0 / -3, (0 + 0) / -3, -0.5 * 0 + 0]);
  line([2 ** 31, 2 ** 31 - 1, (2 + 0) ** 30 * 2, (-2) ** 31, 2 ** 53 + 1, 3 ** 40, 10 ** -1]);
  line([8 / 3 / 2, (8 + 0) / 3 / 2, 8 / 3 * 3, (8 + 0) / (3 + 0) * (3 + 0), 1 / 3 * 3]);
  line([1 + 2 + "x", (1 + 0) + 2 + "x" + 3, "x" + 1 + 2, 1.5 + 1 + 1, (1 + 0) + 1.5 - 1]);
  line([two * 3 + 1, two * 3 - half, (two * 3) % 4 + 1, two - 3 * 4 % 5]);
  var m = 0;
  for (var n = 0; n < 20; n++)
    m = (m + n * 2147483647) % 1000003;
  line([m]);
}

// ++, -- and the compound assignments at the Integer limits and on Floats.
function updates() {
  var a = 2147483647;
  var b = -2147483648;
  var c = 1.5;
  var d = a++;
  var e = b--;
  line([a, b, d, e, ++a, --b, a, b, c++, c, --c, c]);
  var s = 2147483647;
  s += 1;
  var t = -2147483648;
  t -= 1;
  var u = 65536;
  u *= 65536;
  var v = -7;
  v %= 3;
  var w = 7;
  w /= 2;
  var x = 7;
  x += 0.5;
  var y = 5;
  y -= "2.0";
  line([s, t, u, v, w, x, y]);
  var p = 2147483647;
  p += p * 1;
  var q = 7;
  q -= q * 1.5;
  var r = -7;
  r %= 3 + 0;
  var z = 5;
  z *= z + 0.5;
  var n = -2147483648;
  n -= n - 1;
  line([p, q, r, z, n]);
}

function main() {
  table("arith", ["+", "-", "*", "/", "%", "**"]);
  table("compare", ["<", "<=", ">", ">=", "==", "!=", "==="]);
  chains();
  updates();
}
