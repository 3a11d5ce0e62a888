// encodeURI, encodeURIComponent, decodeURI and decodeURIComponent, and their errors.
function main() {
  var plain = "a/b";
  show("encodeURIComponent('a/b')", encodeURIComponent(plain));
  show("encodeURI('a/b')", encodeURI(plain));
  show("encodeURIComponent('日本')", encodeURIComponent("日本"));
  show("encodeURI(' !~*()#;,/?:@&=+$')", encodeURI(" !~*()#;,/?:@&=+$"));
  show("encodeURIComponent(\"-_.!~*'()\")", encodeURIComponent("-_.!~*'()"));
  show("encodeURIComponent(';,/?:@&=+$#')", encodeURIComponent(";,/?:@&=+$#"));
  show("encodeURIComponent('%\"<>[]\\\\^`{|}')", encodeURIComponent("%\"<>[]\\^`{|}"));
  show("encodeURIComponent('')", encodeURIComponent(""));
  show("decodeURI('%2F')", decodeURI("%2F"));
  show("decodeURIComponent('%2F')", decodeURIComponent("%2F"));
  show("decodeURI('%3B%2C%2F%3F%3A%40%26%3D%2B%24%23')", decodeURI("%3B%2C%2F%3F%3A%40%26%3D%2B%24%23"));
  show("decodeURIComponent('%3B%2C%2F%3F%3A%40%26%3D%2B%24%23')", decodeURIComponent("%3B%2C%2F%3F%3A%40%26%3D%2B%24%23"));
  show("decodeURI('%00')", decodeURI("%00"));
  show("decodeURIComponent('a%00b')", decodeURIComponent("a%00b"));
  show("decodeURIComponent('%e6%97%A5%E6%9c%ac')", decodeURIComponent("%e6%97%A5%E6%9c%ac"));
  show("decodeURIComponent('%41%20b')", decodeURIComponent("%41%20b"));
  show("decodeURIComponent('ends in %4')", decodeURIComponent("ends in %4"));
  show("decodeURIComponent('%41%')", decodeURIComponent("%41%"));
  show("decodeURIComponent('100%')", decodeURIComponent("100%"));
  show("decodeURIComponent('no escape')", decodeURIComponent("no escape"));
  show("round trip", decodeURIComponent(encodeURIComponent("x=日本&y=1 2")));
  try { decodeURIComponent("%zz"); } catch (e) { show("decodeURIComponent('%zz') raises", e); }
  try { decodeURI("ok %4g"); } catch (e) { show("decodeURI('ok %4g') raises", e); }
  try { decodeURI("%2F%zz"); } catch (e) { show("decodeURI('%2F%zz') raises", e); }
  try { decodeURI(5); } catch (e) { show("decodeURI(5) raises", e); }
  try { decodeURIComponent(null); } catch (e) { show("decodeURIComponent(null) raises", e); }
  try { encodeURI(5); } catch (e) { show("encodeURI(5) raises", e); }
  try { encodeURIComponent(["a"]); } catch (e) { show("encodeURIComponent(['a']) raises", e); }
}
