/* An order book in one module: every statement, operator and global function of the
   language working together. */
var TAX_RATE = 0.1;
var orders_seen = 0;
var registry = {};

function Order(id, qty, price = 2.5) {
  this.id = id;
  this.qty = qty;
  this.price = price;
  this.lines = [];
  orders_seen++;
}

function Rejected(reason) { return Error(reason, "R" + orders_seen); }

function order_total(order) {
  var amount = 0.0;
  for (var line of order.lines) amount += line.qty * line.price;
  return amount > 0 ? amount * (1 + TAX_RATE) : 0;
}

function classify(n) {
  var kind = "";
  switch (n % 4) {
    case 0: kind = "even four"; break;
    case 1:
    case 3: kind = "odd"; break;
    default: kind = "two";
  }
  return kind;
}

function parse_line(line_text) {
  // "qty x price", the price 1.0 when none is given
  var qty = parseInt(line_text);
  if (String(qty) == "NaN") throw Rejected(`bad quantity '${line_text}'`);
  var at = 0;
  while (at < line_text.length && line_text[at] != "x") at++;
  var tail = "";
  for (var j = at + 1; j < line_text.length; j++) tail += line_text[j];
  return {qty: qty, price: tail == "" ? 1.0 : parseFloat(tail)};
}

function bits(n) {
  var out = "";
  do {
    out = (n & 1) + out;
    n = n >>> 1;
  } while (n != 0);
  return out;
}

function main() {
  var book = new Order(1, 3);
  let texts = ["2 x 4", "1", "x"];
  for (let i = 0; i < texts.length; i++) {
    try {
      book.lines[book.lines.length] = parse_line(texts[i]);
    } catch (e) {
      console.log("rejected", e.name, e.message);
      continue;  // leaves the try at once: its finally block does not run
    } finally {
      registry["tried" + i] = true;
    }
  }
  console.log("lines", book.lines, typeof book, book instanceof Order);
  console.log("total", order_total(book), Integer(order_total(book) * 100));
  var counts = [0, 0, 0];
  for (var k in registry) counts[0]++;
  var n = 0;
  while (true) {
    n += 1;
    if (n % 2 == 0) continue;
    if (n > 7) break;
    counts[1] = counts[1] + n;
  }
  counts[2] = n ** 2 - (n << 1) + (~n & 0xff) ^ 3 | 16;
  console.log("counts", counts, classify(counts[1]), classify(6), classify(7));
  console.log("bits", bits(10), bits(-1).length);
  let text = String(counts) + ";" + encodeURIComponent("a b/c") + ";" + decodeURI("%41%2F");
  console.log("text", text, text.length);
  var copy = Array(book.lines, TAX_RATE);
  copy[0][0].qty = 99;
  console.log("copy", copy, book.lines[0].qty);
  var flags = !(n > 3 && n < 10) || n == 9 ? "yes" : "no";
  var seq = (n--, n--, n);
  console.log("logic", flags, seq, n++ + ++n, typeof null, typeof undefined, typeof 1.5);
  var keyed = [10, 20];
  keyed[5] = 60;
  console.log("keyed", keyed, keyed[5], registry instanceof Hash);
  console.log("eval", eval("var local_sum = counts[1] * 2; local_sum + 1"), local_sum);
  try {
    throw new Order(2, 0);
  } catch (thrown) {
    console.log("thrown object", thrown.id, orders_seen);
  }
  try {
    new registry();
  } catch (e) {
    console.log("error", e.name, e.message);
  }
  const limit = 7;
  var acc = 100;
  {
    acc -= 1; acc *= 2; acc /= 3; acc %= 50; acc &= 0xff; acc |= 1; acc ^= 2;
    acc = acc >> 1;
  }
  if (acc >= limit && acc !== null) console.log("assignments", acc, acc <= 8, acc === 7, 5 != "5", acc > 1 && acc < 1);
  else console.log("assignments failed", acc);
  var made = [new Number("3"), new String(4), new Integer(2.5), new Float(1), new Array(1, [2]), new Exception("x", 3)];
  console.log("built-ins", made, Exception("m"), decodeURIComponent(encodeURI("é/ü")), parseFloat("1.25kg"));
  console.log("done", `${orders_seen} orders, ${Number("-0x10")} and ${parseInt("z", 36)}`);
  return 0;
}
