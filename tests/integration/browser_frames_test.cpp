// Frame handles are descriptions: resolved again at each use.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/browser_session.hpp"

using namespace std::chrono_literals;
using browser::Role;
using test_support::kSucceedsWithin;
using test_support::text_of;

// Each test navigates the page to one of the small pages served here and reaches into its frames
// through handles. The pages differ in the text of "#where", so reading it tells which document a
// handle has reached.
class BrowserFrames : public test_support::BrowserTest {
 protected:
  void SetUp() override {
    server_.add("/top", R"(<html><frameset rows="30%,70%">
        <frame title="머리글 영역" name="header" src="/header">
        <frame title="작업 영역" name="work" src="/one">
      </frameset></html>)");
    // Both links carry target='work', so a click inside the header frame replaces the document of
    // the other frame while the header stays loaded.
    server_.add("/header",
                "<a href='/two' target='work'>다음</a> <a href='/held' target='work'>느린 쪽</a>");
    server_.add("/held", "<p id=where>held</p>");
    server_.add("/one", "<p id=where>one</p>");
    // The button rewrites its own label, which lets a test see that the click really landed in
    // this document.
    server_.add("/two",
                "<p id=where>two</p><button onclick=\"this.textContent='눌림'\">확인</button>");
    // The iframe joins the page only 300 ms after the script runs, so a handle can be made while
    // its element does not exist.
    server_.add("/late", R"(<body><script>
        setTimeout(() => {
          const f = document.createElement('iframe');
          f.name = 'late'; f.src = '/two';
          document.body.appendChild(f);
        }, 300);
      </script></body>)");
  }
};

TEST_F(BrowserFrames, HandleFollowsTheFrameAcrossNavigations) {
  page().navigate(server_.url("/top"));
  auto header = page().frame(page().get_by_title("머리글 영역"));
  auto work = page().frame(page().locator("frame[name='work']"));
  work.locator("#where").wait_for();
  EXPECT_EQ(text_of(work.locator("#where")), "one");

  header.get_by_role(Role::Link, "다음").click({.timeout = kSucceedsWithin});
  // The same handle now reaches the frame's new document.
  auto button = work.get_by_role(Role::Button, "확인");
  // "/one" has no button, so this click can succeed only once the handle reaches "/two". It also
  // covers the time the navigation takes, as the click waits for its target.
  button.click({.timeout = kSucceedsWithin});
  work.get_by_text("눌림").wait_for(browser::WaitState::Visible, kSucceedsWithin);
  EXPECT_EQ(text_of(work.locator("#where")), "two");
}

TEST_F(BrowserFrames, HandleTakenBeforeTheFrameExists) {
  page().navigate(server_.url("/late"));
  auto late = page().frame(page().locator("iframe[name='late']"));
  // count() reports the present state without waiting, whereas the click below waits until the
  // iframe and its button have appeared.
  EXPECT_EQ(late.locator("#where").count(), 0);  // no frame yet: nothing, no error
  late.get_by_role(Role::Button, "확인").click({.timeout = kSucceedsWithin});
  late.get_by_text("눌림", true).wait_for(browser::WaitState::Visible, kSucceedsWithin);
}

TEST_F(BrowserFrames, FrameOfAnElementThatIsNotAFrameIsAClearError) {
  page().navigate(server_.url("/one"));
  auto not_a_frame = page().frame(page().locator("#where"));
  try {
    not_a_frame.locator("p").wait_for(browser::WaitState::Attached, kSucceedsWithin);
    FAIL() << "expected an error";
  } catch (const browser::TimeoutError&) {
    // The time-out has its own handler ahead of the general one, so running out of time cannot
    // pass for the specific error expected here.
    FAIL() << "a wrong element is not a time-out";
  } catch (const browser::Error& e) {
    EXPECT_NE(std::string(e.what()).find("not a frame element"), std::string::npos) << e.what();
  }
}

TEST_F(BrowserFrames, LoadAndAddressFollowTheFramesNavigation) {
  // The hold has to be in place before the link is clicked; otherwise "/held" could be answered at
  // once and the unfinished load never be observed.
  server_.hold("/held");
  page().navigate(server_.url("/top"));
  auto header = page().frame(page().get_by_title("머리글 영역"));
  auto work = page().frame(page().locator("frame[name='work']"));
  work.wait_for_load(10000ms);
  EXPECT_EQ(work.url(), server_.url("/one"));

  header.get_by_role(Role::Link, "느린 쪽").click({.timeout = 10000ms});
  // The hit proves that the navigation has reached the server. Without it, the next wait might
  // still find "/one" fully loaded and return instead of timing out.
  ASSERT_TRUE(server_.wait_for_hits("/held", 1));
  // The printer has not answered: the frame's next document is not there.
  EXPECT_THROW(work.wait_for_load(300ms), browser::TimeoutError);
  server_.release("/held");
  work.wait_for_load(10000ms);
  EXPECT_EQ(work.url(), server_.url("/held"));
  EXPECT_EQ(text_of(work.locator("#where")), "held");

  // A handle whose element matches nothing yields an empty address, not an error.
  EXPECT_EQ(page().frame(page().locator("frame[name='nowhere']")).url(), "");
}

// A frame element that another takes the place of, with nothing navigated:
// the look-ups after the change act in the frame now chosen, never in the
// one that the earlier look-ups went through.
struct FrameSwapCase {
  const char* what;
  std::string top;
  std::vector<std::string> path;    // the frame elements of the handle, outermost first
  std::string change;               // run in the top document
  std::vector<std::string> chosen;  // the way to the frame that must get the text
  std::vector<std::string> other;   // and to the one that must not
};

TEST_F(BrowserFrames, LookupsFollowTheFrameElementThatTookAnothersPlace) {
  // The field starts empty in each frame, so its value shows later whether that frame received the
  // text.
  server_.add("/field", "<input id=field>");
  server_.add("/pair",
              "<iframe name=inner src=/field></iframe>"
              "<iframe name=inner src=/field style='display:none'></iframe>");
  server_.add("/single", "<iframe name=inner src=/field></iframe>");
  // querySelectorAll returns document order, so a is the first copy, shown at the start, and b the
  // hidden one. Only styles change; no frame is navigated.
  const std::string swap_copies =
      "const [a, b] = document.querySelectorAll(\"iframe[name='w']\");"
      "a.style.display = 'none'; b.style.display = '';";
  // In these cases a handle takes the first shown match in document order. With a and b both
  // shown, a is chosen; once a is moved behind b, the same selector must lead to b. "other" is
  // always the frame the handle led to before the change.
  const FrameSwapCase cases[] = {
      {"a new copy put before the first, which stays shown",
       "<iframe id=a name=w src=/field></iframe>",
       {"iframe[name='w']"},
       "const f = document.createElement('iframe');"
       "f.id = 'c'; f.name = 'w'; f.src = '/field'; document.body.prepend(f);",
       {"#c"},
       {"#a"}},
      {"a hidden copy shown in place of the first",
       "<iframe id=a name=w src=/field></iframe>"
       "<iframe id=b name=w src=/field style='display:none'></iframe>",
       {"iframe[name='w']"},
       swap_copies,
       {"#b"},
       {"#a"}},
      {"the first copy moved after the second",
       "<iframe id=a name=w src=/field></iframe><iframe id=b name=w src=/field></iframe>",
       {"iframe[name='w']"},
       "const a = document.getElementById('a'); a.parentNode.appendChild(a);",
       {"#b"},
       {"#a"}},
      {"an inner copy shown in place of the first",
       "<iframe id=outer src=/pair></iframe>",
       {"#outer", "iframe[name='inner']"},
       "const [a, b] = document.getElementById('outer').contentDocument"
       ".querySelectorAll('iframe');"
       "a.style.display = 'none'; b.style.display = '';",
       {"#outer", "iframe[name='inner'] >> nth=1"},
       {"#outer", "iframe[name='inner'] >> nth=0"}},
      {"an outer copy shown in place of the first, the inner frame named alike",
       "<iframe id=a name=w src=/single></iframe>"
       "<iframe id=b name=w src=/single style='display:none'></iframe>",
       {"iframe[name='w']", "iframe[name='inner']"},
       swap_copies,
       {"#b", "iframe[name='inner']"},
       {"#a", "iframe[name='inner']"}},
  };
  // The way to a frame, each step a CSS selector with an optional index.
  const auto frame_at = [&](const std::vector<std::string>& way) {
    // Empty until the first step, which is looked up in the page; each later step is looked up
    // inside the frame found so far. A way therefore needs at least one step.
    std::optional<browser::FrameHandle> frame;
    for (const auto& step : way) {
      // For "iframe[name='inner'] >> nth=1" the selector is the part before the separator, and the
      // index starts 8 characters after it, giving 1. The index counts hidden copies too, so it
      // names the same element before and after the change.
      const auto at = step.find(" >> nth=");
      const auto css = step.substr(0, at);
      const auto element = frame ? frame->locator(css) : page().locator(css);
      const auto picked =
          at == std::string::npos ? element : element.nth(std::stoi(step.substr(at + 8)));
      frame = frame ? frame->frame(picked) : page().frame(picked);
    }
    return *frame;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server_.add("/swap", c.top);
    page().navigate(server_.url("/swap"));
    // The handle and its locator are made once, before the change, and not renewed: the fill below
    // must find the new frame through these same objects.
    const auto handle = frame_at(c.path);
    const auto field = handle.locator("#field");
    // This look-up goes through the original frame first, so a frame wrongly remembered from it
    // would show up in the checks at the end.
    field.wait_for(browser::WaitState::Visible, kSucceedsWithin);
    frame_at(c.other).locator("#field").wait_for(browser::WaitState::Attached, kSucceedsWithin);
    // The change becomes the body of a fresh function, which keeps its const names local to that
    // run.
    page().evaluate("function(change) { (new Function(change))(); }", c.change);

    field.fill("written", kSucceedsWithin);
    // The frames are now reached by id or index, independently of which copy is shown. Both reads
    // are needed: the first shows that the text arrived, the second that the earlier frame stayed
    // untouched.
    EXPECT_EQ(frame_at(c.chosen).locator("#field").input_value(kSucceedsWithin), "written");
    EXPECT_EQ(frame_at(c.other).locator("#field").input_value(kSucceedsWithin), "");
  }
}
