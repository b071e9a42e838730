// The pipe's framing and the connection's handling of what comes through it.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "browser/process/launch_args.hpp"
#include "browser/process/process.hpp"
#include "browser/protocol/connection.hpp"
#include "browser/protocol/frame_parser.hpp"
#include "browser/selector.hpp"
#include "tests/unit/fake_transport.hpp"

using namespace std::chrono_literals;
using browser::detail::Clock;
using browser::detail::Connection;
using browser::detail::FrameParser;
using nlohmann::json;

namespace {

// The stream is two whole messages and an unfinished third, 29 bytes in all. Each chunk size from
// 1 to 29 gets a new parser, so a cut falls inside a message, just before a NUL and just after
// one.
TEST(FrameParser, SplitsOnNulAcrossArbitraryChunks) {
  const std::string stream =
      std::string("{\"id\":1}") + '\0' + "{\"method\":\"a\"}" + '\0' + "{\"id\"";
  for (std::size_t chunk = 1; chunk <= stream.size(); ++chunk) {
    FrameParser parser;
    std::vector<std::string> out;
    // substr() clamps its count at the end of the stream, so the last chunk may be shorter than
    // the others.
    for (std::size_t i = 0; i < stream.size(); i += chunk) {
      parser.feed(std::string_view(stream).substr(i, chunk), out);
    }
    ASSERT_EQ(out.size(), 2u) << "chunk " << chunk;
    EXPECT_EQ(out[0], "{\"id\":1}");
    EXPECT_EQ(out[1], "{\"method\":\"a\"}");
    // The five bytes of {"id" have no NUL yet, so they stay in the buffer rather than come out as
    // a message.
    EXPECT_EQ(parser.buffered(), 5u);
  }
}

// The limit counts a message's bytes without its NUL: 16 bytes pass at a limit of 16. The 17 bytes
// that follow carry no NUL, so the parser has to refuse as soon as its buffer passes the limit,
// not when the message ends.
TEST(FrameParser, RefusesAMessagePastTheLimit) {
  FrameParser parser(16);
  std::vector<std::string> out;
  parser.feed(std::string(16, 'x') + '\0', out);
  EXPECT_EQ(out.size(), 1u);
  EXPECT_THROW(parser.feed(std::string(17, 'x'), out), browser::Error);
}

// [1,2] and "string" are valid JSON, yet they are refused as well: a message has to be an object.
TEST(FrameParser, MalformedMessagesAreErrors) {
  for (const char* text : {"", "not json", "[1,2]", "{\"id\":", "\"string\""}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(browser::detail::parse_message(text), browser::Error);
  }
  EXPECT_EQ(browser::detail::parse_message("{\"id\":3}")["id"], 3);
  const auto framed = browser::detail::frame_message(json{{"id", 1}, {"s", "a\"\\\u3000"}});
  EXPECT_EQ(framed.back(), '\0');
  // The first NUL is also the last byte. One inside the text would make the receiver split the
  // message in two.
  EXPECT_EQ(framed.find('\0'), framed.size() - 1);
}

struct ConnectionCase {
  const char* what;
  std::string bytes;
  const char* expected_reason;
};

// Every stream is queued before the call starts, so the test needs no second thread. The call must
// fail because of what it reads, well before its 20 seconds are up.
TEST(Connection, BadStreamsFailTheWaitingCallWithAClearError) {
  const std::vector<ConnectionCase> cases = {
      // The reply to the call (its id is 1) cannot be read.
      {"malformed reply", std::string(R"({"id":1,"result":{oops)") + '\0',
       "malformed protocol message"},
      {"reply with invalid UTF-8", std::string("{\"id\":1,\"result\":{\"v\":\"\xff\"}}") + '\0',
       "malformed protocol message"},
      {"oversized", std::string(browser::detail::kMaxMessageBytes + 1, ' '), "larger than"},
      {"end of stream", "", "closed the connection"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto transport = std::make_unique<FakeTransport>();
    // The connection takes over the transport, so this plain pointer is kept to feed it and is
    // good only while the connection lives.
    auto* fake = transport.get();
    Connection connection(std::move(transport));
    if (!c.bytes.empty()) fake->push(c.bytes);
    // The stream ends in every case. Had a bad message been skipped, the call would fail with
    // "closed the connection" instead, and the check of the reason would catch it.
    fake->end();
    try {
      connection.call("Browser.getVersion", json::object(), "", Clock::now() + 20s);
      ADD_FAILURE() << "expected an error";
    } catch (const browser::TimeoutError& e) {
      // A time-out would mean that the call overlooked the bad stream and waited for its deadline.
      ADD_FAILURE() << "not a time-out: " << e.what();
    } catch (const browser::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected_reason), std::string::npos) << e.what();
    }
  }
}

struct SurrogateCase {
  const char* what;
  std::string in;
  std::string out;
};

TEST(FrameParser, LoneSurrogateEscapesBecomeReplacementCharacters) {
  const std::vector<SurrogateCase> cases = {
      {"lone high", R"("a\ud83db")", R"("a\ufffdb")"},
      {"lone low", R"("\uDCA9")", R"("\ufffd")"},
      {"high at the end", R"("\ud83d")", R"("\ufffd")"},
      {"high before a non-surrogate escape", R"("\ud83d\u0041")", R"("\ufffd\u0041")"},
      {"two highs", R"("\ud83d\ud83d\ude00")", R"("\ufffd\ud83d\ude00")"},
      {"pair kept", R"("\ud83d\ude00")", R"("\ud83d\ude00")"},
      {"escaped backslash before u", R"("\\ud83d")", R"("\\ud83d")"},
      {"plain escapes", R"("\"\n\u00e9")", R"("\"\n\u00e9")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(browser::detail::replace_lone_surrogates(c.in), c.out);
  }
  // The JSON parser rejects a lone surrogate escape, so the replacement has to come before
  // parsing. The value then holds U+FFFD, which is EF BF BD in UTF-8, while the whole pair decodes
  // to U+1F600, F0 9F 98 80.
  const auto message = browser::detail::parse_message(
      R"({"id":2,"result":{"value":"x\ud83d","ok":"\ud83d\ude00"}})");
  EXPECT_EQ(message["result"]["value"], "x\xEF\xBF\xBD");
  EXPECT_EQ(message["result"]["ok"], "\xF0\x9F\x98\x80");
}

// The id is found by scanning the text, since a broken reply has no parsed form. It lets the
// failure go to the call that waits for that reply.
TEST(FrameParser, IdOfAMessageThatCannotBeParsed) {
  using browser::detail::message_id;
  EXPECT_EQ(message_id(R"({"id":17,"result":{oops)"), 17);
  // Neither spaces around the colon nor another key before the id hides it.
  EXPECT_EQ(message_id(R"({ "sessionId":"S", "id" : 4, "result":)"), 4);
  // Only the top level counts: "id" inside params or inside a string is no id.
  EXPECT_EQ(message_id(R"({"method":"Page.x","params":{"id":5},"v":"\"id\":6"})"), std::nullopt);
  EXPECT_EQ(message_id(R"({"method":"Runtime.consoleAPICalled","params":{"args":[{"id":1}]}})"),
            std::nullopt);
  EXPECT_EQ(message_id("{oops"), std::nullopt);
  // An id in an object within an array is not at the top level either.
  EXPECT_EQ(message_id(R"([{"id":1}])"), std::nullopt);
}

// A connection over a fake pipe, with the events of one session recorded.
struct FedConnection {
  // Events that carry this session id are recorded; an empty one stands for events without a
  // sessionId.
  explicit FedConnection(const std::string& session)
      : FedConnection(std::make_unique<FakeTransport>(), session) {}
  // Has to stay declared above connection: members are initialised in this order, and get() must
  // run before the move empties the transport pointer.
  FakeTransport* fake;
  Connection connection;
  std::vector<std::string> events;

 private:
  FedConnection(std::unique_ptr<FakeTransport> transport, const std::string& session)
      : fake(transport.get()), connection(std::move(transport)) {
    // The handler captures this, so the object must stay at one address for as long as the
    // connection can call it.
    connection.set_handler(
        session, [this](const std::string& method, const json&) { events.push_back(method); });
  }
};

// An event that cannot be read is dropped with a note; the connection goes on
// and later replies still reach their calls.
TEST(Connection, UnreadableEventIsDroppedAndTheConnectionGoesOn) {
  FedConnection fed("");
  auto* fake = fed.fake;
  Connection& connection = fed.connection;
  const std::vector<std::string>& events = fed.events;
  fake->push(std::string("{\"method\":\"Runtime.consoleAPICalled\",\"params\":{\"v\":\"\xff\"}}") +
             '\0' + R"({"method":"Page.loadEventFired","params":{}})" + '\0' +
             R"({"id":1,"result":{"v":"\ud83d"}})" + '\0');
  // This one call reads all three queued messages: it passes over the bad event, hands the good
  // one to the handler and returns at the reply with its own id, 1.
  const auto result = connection.call("Runtime.evaluate", json::object(), "", Clock::now() + 20s);
  EXPECT_EQ(result["v"], "\xEF\xBF\xBD");
  EXPECT_EQ(events, std::vector<std::string>{"Page.loadEventFired"});
  // Only the dropped event leaves a note; the lone surrogate mended in the reply does not.
  ASSERT_EQ(connection.notes().size(), 1u);
  EXPECT_NE(connection.notes()[0].find("event dropped"), std::string::npos);
  EXPECT_FALSE(connection.closed());
  // A reply that cannot be read fails its call only.
  fake->push(std::string("{\"id\":2,\"result\":{\"v\":\"\xff\"}}") + '\0' +
             R"({"id":3,"result":{}})" + '\0');
  // This call has id 2, which can still be read in the broken text, so it fails at once rather
  // than at its deadline. The reply to id 3 stays queued for the next call.
  EXPECT_THROW(connection.call("Runtime.evaluate", json::object(), "", Clock::now() + 20s),
               browser::detail::ProtocolError);
  EXPECT_EQ(connection.call("Runtime.evaluate", json::object(), "", Clock::now() + 20s),
            json::object());
}

TEST(Connection, RepliesAndEventsReachTheirOwners) {
  FedConnection fed("S");
  auto* fake = fed.fake;
  Connection& connection = fed.connection;
  const std::vector<std::string>& events = fed.events;
  fake->push(std::string(R"({"method":"Page.lifecycleEvent","sessionId":"S","params":{}})") + '\0' +
             R"({"id":99,"result":{}})" + '\0' +  // nobody waits for 99
             R"({"id":1,"error":{"code":-32000,"message":"No frame"}})" + '\0');
  try {
    connection.call("Page.navigate", json::object(), "S", Clock::now() + 20s);
    ADD_FAILURE() << "expected the error reply";
  } catch (const browser::detail::ProtocolError& e) {
    // protocol_message() gives the browser's own text, with nothing added to it.
    EXPECT_EQ(e.protocol_message(), "No frame");
  }
  EXPECT_EQ(events, std::vector<std::string>{"Page.lifecycleEvent"});
  // Nothing is queued for id 2 and the stream has not ended, so the wait runs out: a time-out, not
  // a closed connection. The deadline is short because it is waited out in full.
  EXPECT_THROW(connection.call("X.y", json::object(), "", Clock::now() + 50ms),
               browser::TimeoutError);
}

// Commands sent at once are answered in any order; each result comes back in
// its command's place, events between the replies reach their handler, and
// a failed command fails the batch only once every reply is in (so that no
// late reply is taken for a later call's).
TEST(Connection, CommandsSentAtOnceGetTheirOwnReplies) {
  FedConnection fed("S");
  auto* fake = fed.fake;
  Connection& connection = fed.connection;
  const std::vector<std::string>& events = fed.events;
  fake->push(std::string(R"({"id":3,"result":{"n":3}})") + '\0' +
             R"({"method":"Page.frameNavigated","sessionId":"S","params":{}})" + '\0' +
             R"({"id":1,"result":{"n":1}})" + '\0' + R"({"id":2,"result":{"n":2}})" + '\0');
  // The commands take ids 1, 2 and 3 in the order given, while the replies arrive as 3, 1, 2.
  const auto results = connection.call_all(
      {{"A.a", json::object()}, {"B.b", json::object()}, {"C.c", json::object()}}, "S",
      Clock::now() + 20s);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0]["n"], 1);
  EXPECT_EQ(results[1]["n"], 2);
  EXPECT_EQ(results[2]["n"], 3);
  EXPECT_EQ(events, std::vector<std::string>{"Page.frameNavigated"});

  // The second batch has ids 4 to 6. The reply to id 7 is queued behind them for the call after
  // the batch, which reaches it only if the batch has read past its first error.
  fake->push(std::string(R"({"id":4,"error":{"code":-32000,"message":"first refused"}})") + '\0' +
             R"({"id":6,"result":{}})" + '\0' +
             R"({"id":5,"error":{"code":-32000,"message":"second refused"}})" + '\0' +
             R"({"id":7,"result":{"n":7}})" + '\0');
  try {
    connection.call_all({{"D.d", json::object()}, {"E.e", json::object()}, {"F.f", json::object()}},
                        "S", Clock::now() + 20s);
    ADD_FAILURE() << "expected the error reply";
  } catch (const browser::detail::ProtocolError& e) {
    EXPECT_EQ(e.protocol_message(), "first refused");
  }
  EXPECT_EQ(connection.call("G.g", json::object(), "S", Clock::now() + 20s)["n"], 7);
  // A batch that is not answered in time names the first command left
  // unanswered.
  fake->push(std::string(R"({"id":8,"result":{}})") + '\0');
  try {
    // H.h has id 8 and is answered; I.i has id 9 and is not, so the error must name I.i.
    connection.call_all({{"H.h", json::object()}, {"I.i", json::object()}}, "S",
                        Clock::now() + 50ms);
    ADD_FAILURE() << "expected a time-out";
  } catch (const browser::TimeoutError& e) {
    EXPECT_NE(std::string(e.what()).find("I.i"), std::string::npos) << e.what();
  }
}

#ifndef _WIN32
// A browser that stops reading fills the pipe; the write must end at its
// deadline and the connection with it, rather than block us for good.
TEST(Connection, BrowserThatStopsReadingFailsTheCallAtItsDeadline) {
  // We write to to_browser[1] and read from from_browser[0]. The test keeps the other two ends
  // open without using them: closing them would look like a browser that has gone, not one that
  // has stopped reading.
  int to_browser[2];
  int from_browser[2];
  ASSERT_EQ(::pipe(to_browser), 0);
  ASSERT_EQ(::pipe(from_browser), 0);
  Connection connection(browser::detail::make_posix_pipe_transport(to_browser[1], from_browser[0]));
  const std::string big(4 << 20, 'x');  // far more than a pipe holds
  try {
    connection.call("Runtime.evaluate", json{{"expression", big}}, "", Clock::now() + 300ms);
    ADD_FAILURE() << "expected an error";
  } catch (const browser::detail::ConnectionClosed& e) {
    EXPECT_NE(std::string(e.what()).find("stopped reading"), std::string::npos) << e.what();
  }
  // Part of the message may already be in the pipe, so anything sent later would be read as its
  // continuation. That is why the connection ends here and the next call fails too.
  EXPECT_TRUE(connection.closed());
  EXPECT_THROW(connection.call("X.y", json::object(), "", Clock::now() + 1s),
               browser::detail::ConnectionClosed);
  connection.shutdown();
  ::close(to_browser[0]);
  ::close(from_browser[1]);
}
#endif

TEST(LaunchArgs, PipeOnlyHeadlessWhenHiddenNoSandboxOnlyForRoot) {
  using browser::detail::browser_launch_args;
  // Matches a whole argument, so a switch with a value has to be given with that value.
  const auto has = [](const std::vector<std::string>& args, const std::string& a) {
    return std::find(args.begin(), args.end(), a) != args.end();
  };
  const auto hidden =
      browser_launch_args({"/tmp/p", true, false, {"--extra"}, {"--proxy-server=guard"}});
  EXPECT_TRUE(has(hidden, "--headless"));
  EXPECT_TRUE(has(hidden, "--user-data-dir=/tmp/p"));
  EXPECT_FALSE(has(hidden, "--no-sandbox"));
  // Where requests may go comes last: no extra switch overrides it.
  ASSERT_GE(hidden.size(), 2u);
  EXPECT_EQ(hidden[hidden.size() - 2], "--extra");
  EXPECT_EQ(hidden.back(), "--proxy-server=guard");
  const auto shown = browser_launch_args({"/tmp/p", false, true, {}, {}});
  EXPECT_FALSE(has(shown, "--headless"));
  EXPECT_TRUE(has(shown, "--no-sandbox"));
  // The browser is driven through the pipe, so no argument may open a debugging port.
  for (const auto& a : hidden) EXPECT_EQ(a.find("remote-debugging-port"), std::string::npos);
}

TEST(Selector, DescriptionQuotesValuesUnambiguously) {
  using browser::SelectorStep;
  // Each step has a role, but only the Role step prints it; in the others it is a filler.
  const browser::Selector selector = {
      {SelectorStep::Kind::Css, "frame[name='work']", browser::Role::Link, false, 0},
      {SelectorStep::Kind::Role, "주소록 \"x\"", browser::Role::Link, true, 0},
      {SelectorStep::Kind::HasText, "a\\b", browser::Role::Link, false, 0},
      {SelectorStep::Kind::First, "", browser::Role::Link, false, 0}};
  // Quoted values have their quotes and backslashes escaped, so a\b is printed as "a\\b" and a
  // quote inside a value cannot seem to end it. The CSS text is printed as it is. The s after the
  // name marks the step whose flag is true.
  EXPECT_EQ(browser::describe_selector(selector),
            "frame[name='work'] >> role=link[name=\"주소록 \\\"x\\\"\"s] >> has-text=\"a\\\\b\" >> "
            "first");
}

}  // namespace

// An error's message may quote a page (a URL, the element in the way, a
// script's exception): no control or bidirectional character survives in
// it, while its own lines and ordinary text stay as they are.
TEST(BrowserError, MessagesKeepTheirLinesButNoControls) {
  const browser::TimeoutError timeout(
      "Timeout 25000ms exceeded while clicking <div class=\"a\x1b[2Jb\u202E\"> intercepts");
  EXPECT_STREQ(timeout.what(),
               "Timeout 25000ms exceeded while clicking <div class=\"a\\x1b[2Jb\\u202e\"> "
               "intercepts");
  // Newlines, the tab and Korean text pass unchanged. So does the backslash in C:\x: it is not
  // doubled, so a \x1b in a message may also have been literal text.
  const std::string launch_failure =
      "the browser exited during launch\nThe last lines of its log:\n  경로 C:\\x\t끝";
  EXPECT_EQ(browser::Error(launch_failure).what(), launch_failure);
}
