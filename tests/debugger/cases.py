"""The debugger sessions, one row per case: the modules (their files), the entry call, the
scripted steps of the peer, what the program sends after them ("rest") and what its
response holds ("stdout")."""

APP = """var count = 3;
function add(a, b) {
    var sum = a + b;
    return sum;
}
function main() {
    var x = add(1, 2);
    console.log("x=" + x);
    return 0;
}
"""

# The file a delivered module replaces: it logs something else.
FILE_APP = APP.replace('"x="', '"from the file x="')

UNWIND = """function inner(v) {
    var t = v * 10;
    throw "out of inner";
}
function main() {
    var keep = 5;
    try { inner(keep); } catch (e) { keep = keep + 1; }
    var after = keep + 1;
    console.log(after);
    return 0;
}
"""

LIB = """function twice(v) {
    var w = v * 2;
    return w;
}
"""
USES_LIB = """function main() {
    var r = twice(4);
    console.log(r);
    return 0;
}
"""

DONE = [b'L"x=3"', b"X"]
FROM_FILE = [b'L"from the file x=3"', b"X"]
SOURCE = ("send", b"s" + APP.encode())
NO_LISTS = ("send", b"_###_$$$_")
ASKED = ("recv", b"Mapp.js")
STOP_LINE_7 = [("recv", b"Sapp.js:main:7:5"), ("recv", b"Bapp.js:5:7")]
# A breakpoint holds for every stop point of its line: the call on line 7 stops too.
CALL_ON_LINE_7 = [("recv", b"Sapp.js:main:7:16"), ("recv", b"Bapp.js:16:7")]
IN_ADD = [("recv", b"Sapp.js:main:7:16;app.js:add:3:5"), ("recv", b"Bapp.js:5:3")]
FORMAT_REPLY = "#式のフォーマット不正(".encode("shift_jis")
NO_FRAME_REPLY = "#呼び出し履歴の指定不正".encode("shift_jis")
COMPLETED = b"C10101010"

CASES = [
    # Delivery.
    dict(name="file-module-when-the-debugger-has-none", modules={"app.js": FILE_APP},
         session=[ASKED, ("send", b"&&&&")], rest=FROM_FILE, stdout=[COMPLETED]),
    dict(name="source-module-delivered", modules={"app.js": FILE_APP},
         session=[ASKED, SOURCE, NO_LISTS], rest=DONE, stdout=[COMPLETED]),
    dict(name="list-frame-of-use-the-file-uses-the-file", modules={"app.js": FILE_APP},
         session=[ASKED, SOURCE, ("send", b"&&&&")], rest=FROM_FILE),
    dict(name="image-module-delivered", modules={"app.js": FILE_APP},
         session=[ASKED, ("send_image", APP), NO_LISTS], rest=DONE, stdout=[COMPLETED]),
    dict(name="malformed-image-refused-as-a-file-image-is", modules={"app.js": FILE_APP},
         session=[ASKED, ("send", b"o" + __import__("base64").b64encode(b"\x00\x01\x00\x01garbage")), NO_LISTS],
         rest_re=[rb"DPARSE ERROR 1165 .*", b"X"], stdout=[b"1165"]),
    dict(name="request-record-L-reads-every-module-from-its-file", modules={"app.js": FILE_APP},
         records=b"L", session=[], rest=FROM_FILE),

    # Breakpoints, stops, evaluation.
    dict(name="breakpoint-stops-and-continue-runs-on", modules={"app.js": APP},
         session=[ASKED, SOURCE, ("send", b"_###_7:$$$_")] + STOP_LINE_7 + [("send", b"STEP1")] + CALL_ON_LINE_7 +
         [("send", b"STEP1")], rest=DONE),
    dict(name="evaluations-at-a-stop", modules={"app.js": APP},
         session=[ASKED, SOURCE, ("send", b"_###_7:$$$_")] + STOP_LINE_7 + [
             ("send", b"Eapp.js:main:0:0;count*2"), ("recv", b"=6"),
             ("send", b"Eapp.js:main:0:0;x"), ("recv", b"=undefined"),
             ("send", b"Eapp.js:main:0:0;count/0"), ("recv_re", rb"#EVAL ERROR: CODE=2330, MESSAGE='EVAL ERROR 2330 .*'"),
             ("send", b"Eapp.js:main:0:0;typeof count"), ("recv_re", rb"#EVAL ERROR: CODE=1860, MESSAGE='.*'"),
             ("send", b"Eapp.js:main:0:0;1 +* )"), ("recv_re", rb"#PARSE ERROR: CODE=1015, MESSAGE='PARSE ERROR .*'"),
             ("send", b"Eapp.js:main"), ("recv", FORMAT_REPLY + b"Eapp.js:main)"),
             ("send", b"Eapp.js:nosuch:0:0;1"), ("recv", NO_FRAME_REPLY),
             ("send", b"Eapp.js:main:0:0;made_here = 1"), ("recv", b"=1"),
             ("send", b"STEP1")] + CALL_ON_LINE_7 + [
             ("send", b"Eapp.js:main:0:0;made_here"), ("recv", b"=undefined"),  # the evaluation's global was dropped
             ("send", b"STEP1")], rest=DONE, stdout=[COMPLETED]),
    dict(name="parse-error-inside-eval-or-template-returns-to-the-debugger", modules={"app.js": APP},
         session=[ASKED, SOURCE, ("send", b"_###_7:$$$_")] + STOP_LINE_7 + [
             ("send", b"Eapp.js:main:0:0;eval('1 +* 2')"), ("recv_re", rb"#EVAL ERROR: CODE=1125, MESSAGE='PARSE ERROR .*'"),
             ("send", b"Eapp.js:main:0:0;`${1 +* 2}`"), ("recv_re", rb"#EVAL ERROR: CODE=1125, MESSAGE='PARSE ERROR .*'"),
             ("send", b"Eapp.js:main:0:0;count"), ("recv", b"=3"),
             ("send", b"STEP1")] + CALL_ON_LINE_7 + [("send", b"STEP1")], rest=DONE, stdout=[COMPLETED]),
    dict(name="stop-at-top-level-has-no-frame", modules={"app.js": APP},
         session=[ASKED, SOURCE, ("send", b"_###_1:$$$_"), ("recv", b"S"), ("recv", b"Bapp.js:0:1"),
                  ("send", b"Eapp.js::0:0;count"), ("recv", NO_FRAME_REPLY), ("send", b"STEP1")], rest=DONE),

    # Stepping.
    dict(name="step-into-reaches-the-callee", modules={"app.js": APP},
         session=[ASKED, SOURCE, ("send", b"_###_7:$$$_")] + STOP_LINE_7 + [
             ("send", b"STEP2"), ("recv", b"Sapp.js:main:7:16"), ("recv", b"Bapp.js:16:7"),
             ("send", b"STEP2")] + IN_ADD + [("send", b"Eapp.js:add:0:0;a+b"), ("recv", b"=3"), ("send", b"STEP1")],
         rest=DONE),
    dict(name="step-over-runs-the-call-without-stopping", modules={"app.js": APP},
         session=[ASKED, SOURCE, ("send", b"_###_7:$$$_")] + STOP_LINE_7 + [
             ("send", b"STEP3"), ("recv", b"Sapp.js:main:7:16"), ("recv", b"Bapp.js:16:7"),
             ("send", b"STEP3"), ("recv", b"Sapp.js:main:8:16"), ("recv", b"Bapp.js:16:8"),
             ("send", b"STEP3"), ("recv", b'L"x=3"'), ("recv", b"Sapp.js:main:9:5"), ("recv", b"Bapp.js:5:9"),
             ("send", b"STEP1")], rest=[b"X"]),
    dict(name="step-out-stops-after-the-return", modules={"app.js": APP},
         session=[ASKED, SOURCE, ("send", b"_###_3:$$$_")] + IN_ADD + [
             ("send", b"STEP4"), ("recv", b"Sapp.js:main:8:16"), ("recv", b"Bapp.js:16:8"), ("send", b"STEP1")],
         rest=DONE),
    dict(name="caught-throw-puts-the-call-stack-and-stepping-back", modules={"app.js": UNWIND},
         session=[ASKED, ("send", b"s" + UNWIND.encode()), ("send", b"_###_7:$$$_"),
                  ("recv", b"Sapp.js:main:7:5"), ("recv", b"Bapp.js:5:7"),
                  ("send", b"STEP3"), ("recv", b"Sapp.js:main:7:16"), ("recv", b"Bapp.js:16:7"),
                  # over the call that throws: the next stop is the catch clause, in main alone
                  ("send", b"STEP3"), ("recv", b"Sapp.js:main:7:43"), ("recv", b"Bapp.js:43:7"),
                  ("send", b"Eapp.js:main:0:0;keep"), ("recv", b"=5"),
                  ("send", b"STEP1")], rest=[b"L7", b"X"]),

    # Conditions and trace.
    dict(name="true-condition-stops-false-one-does-not", modules={"app.js": APP.replace("add(1, 2)", "add(1, 2) + add(2, 2)")},
         session=[ASKED, ("send", b"s" + APP.replace("add(1, 2)", "add(1, 2) + add(2, 2)").encode()),
                  ("send", b"_###_$$$_3:a==2;_"), ("recv_re", rb"Sapp.js:main:7:\d+;app.js:add:3:5"),
                  ("recv", b"Bapp.js:5:3"), ("send", b"Eapp.js:add:0:0;b"), ("recv", b"=2"), ("send", b"STEP1")],
         rest=[b'L"x=7"', b"X"]),
    dict(name="condition-that-does-not-compile-is-reported", modules={"app.js": APP},
         session=[ASKED, SOURCE, ("send", b"_###_$$$_3:a +* ;_"), ("recv", "D評価する式が不正 'a +* '".encode())],
         rest=DONE),
    dict(name="traced-function-reports-entry-and-return", modules={"app.js": APP.replace("add(1, 2)", 'add(1, "x")')},
         session=[ASKED, ("send", b"s" + APP.replace("add(1, 2)", 'add(1, "x")').encode()), ("send", b"_2:adder;_###_$$$_"),
                  ("recv", b'Aadder( a=1, b="x" )'), ("recv", b'Radder( "1x" )')],
         rest=[b'L"x=1x"', b"X"]),
    dict(name="stop-command-replaces-the-breakpoints", modules={"app.js": APP},
         session=[ASKED, SOURCE, ("send", b"_###_7:$$$_")] + STOP_LINE_7 + [
             ("send", b"Bapp.js:3:"), ("send", b"STEP1")] + IN_ADD + [("send", b"STEP1")], rest=DONE),
    dict(name="module-in-a-subfolder-named-with-either-separator", modules={"sub\\lib.js": LIB, "app.js": USES_LIB},
         paths=["sub\\lib.js", "app.js"],
         session=[("recv", b"Msub\\lib.js"), ("send", b"&&&&"), ("recv", b"Mapp.js"), ("send", b"s" + USES_LIB.encode()),
                  ("send", b"_###_2:$$$_"), ("recv", b"Sapp.js:main:2:5"), ("recv", b"Bapp.js:5:2"),
                  ("send", b"Bsub/lib.js:2:"), ("send", b"STEP1"), ("recv", b"Sapp.js:main:2:18"),
                  ("recv", b"Bapp.js:18:2"), ("send", b"STEP1"),
                  ("recv", b"Sapp.js:main:2:18;sub\\lib.js:twice:2:5"), ("recv", b"Bsub\\lib.js:5:2"),
                  ("send", b"Esub/lib.js:twice:0:0;v"), ("recv", b"=4"), ("send", b"STEP1")],
         rest=[b"L8", b"X"]),

    # Ending, messages.
    dict(name="debugger-ends-the-run", modules={"app.js": APP},
         session=[ASKED, SOURCE, ("send", b"_###_7:$$$_")] + STOP_LINE_7 + [("send", b"STEP0")],
         rest=[b"X"], stdout=[b"1855"]),
    dict(name="raised-error-is-forwarded", modules={"app.js": APP.replace("return 0;", "return count / 0;")},
         session=[ASKED, ("send", b"&&&&")], rest_re=[b'L"from the file x=3"|L"x=3"', rb"DEVAL ERROR 2330 .*", b"X"],
         stdout=[b"2330"]),

    # Link failures and refusals.
    dict(name="peer-closes-at-once", modules={"app.js": APP}, session=[("close",)], stdout=[COMPLETED],
         same_as_plain=True),
    dict(name="peer-closes-before-the-first-message-of-a-stop", modules={"app.js": APP},
         session=[ASKED, SOURCE, ("send", b"_###_7:$$$_"), ("close",)], stdout=[b"1850"]),
    dict(name="peer-goes-silent-mid-frame-then-closes", modules={"app.js": FILE_APP},
         session=[ASKED, ("raw", b"C100s"), ("sleep", 2), ("close",)], same_as_plain=True),
    dict(name="peer-goes-silent-at-a-stop-then-closes", modules={"app.js": APP},
         session=[ASKED, SOURCE, ("send", b"_###_7:$$$_")] + STOP_LINE_7 + [("raw", b"B5ST"), ("sleep", 2), ("close",)],
         stdout=[b"1850"]),
    dict(name="number-of-more-than-23-digits-ends-the-link", modules={"app.js": FILE_APP},
         session=[ASKED, ("raw", b"Y" + b"1" * 24)], rest=[], same_as_plain=True),
    dict(name="non-digit-in-a-number-ends-the-link", modules={"app.js": FILE_APP},
         session=[ASKED, ("raw", b"C1x3")], rest=[], same_as_plain=True),
    dict(name="oversized-list-frame-ends-the-link", modules={"app.js": FILE_APP},
         session=[ASKED, SOURCE, ("send_unacked", b"_" * 8192)], rest=[], same_as_plain=True),
    dict(name="wrong-acknowledgement-ends-the-link", modules={"app.js": FILE_APP},
         session=[("ack", 4)], rest=[], same_as_plain=True),
    dict(name="client-not-in-the-client-list", modules={"app.js": FILE_APP}, config=["CLIENT=10.9.9.9"],
         accept_wait=3, connects=False, same_as_plain=True),
    dict(name="client-in-the-client-list", modules={"app.js": FILE_APP}, config=["CLIENT=10.9.9.9 127.0.0.1"],
         session=[ASKED, ("send", b"&&&&")], rest=FROM_FILE),
    dict(name="empty-debug-port-opens-no-link", modules={"app.js": FILE_APP}, config=["DEBUG_PORT="],
         accept_wait=3, connects=False, same_as_plain=True),
    dict(name="no-debugger-listening", modules={"app.js": FILE_APP}, listen=False, connects=False,
         same_as_plain=True),

    # The full time-outs: a peer that stays connected and silent mid-frame is waited for
    # 2400 polls of 10 s before the module is read from its file.
    dict(name="peer-silent-mid-frame-until-the-time-out", modules={"app.js": FILE_APP}, slow=True, wait=8 * 3600,
         session=[ASKED, ("raw", b"C100s"), ("hold", 8 * 3600)], same_as_plain=True),
]
