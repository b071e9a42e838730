/*
 * Turns key presses, text and pointer actions into input events on the tab's channel. A key press
 * or a click sends its earlier events without waiting and blocks on the last one alone, so the
 * order of the sends is the order the page is meant to see. Coordinates are CSS pixels in the
 * tab's viewport.
 */
#include "browser/tab/input.hpp"

#include "browser/tab/keys.hpp"

namespace browser::detail {

void Input::press_key(const std::string& key, Clock::time_point deadline) {
  // Taken before sending, because in the handler the deadline has passed and the time left would
  // no longer tell how long was allowed.
  const auto remaining_at_send = remaining(deadline);
  const auto definition = key_definition(key);
  if (!definition) throw Error("unknown key \"" + key + "\"");
  // A key that types something goes as keyDown with its text, such as "a", or Enter with a
  // carriage return; one that types nothing, such as Tab, goes as rawKeyDown.
  json down = {{"type", definition->text.empty() ? "rawKeyDown" : "keyDown"},
               {"key", definition->key},
               {"code", definition->code},
               {"windowsVirtualKeyCode", definition->key_code},
               {"nativeVirtualKeyCode", definition->key_code}};
  if (!definition->text.empty()) {
    down["text"] = definition->text;
    down["unmodifiedText"] = definition->text;
  }
  channel_.send("Input.dispatchKeyEvent", down);
  json up = {{"type", "keyUp"},
             {"key", definition->key},
             {"code", definition->code},
             {"windowsVirtualKeyCode", definition->key_code},
             {"nativeVirtualKeyCode", definition->key_code}};
  try {
    channel_.call("Input.dispatchKeyEvent", up, deadline);
  } catch (const ReplyTimeout&) {
    throw InputNotAcknowledged("the key press was sent but the browser did not confirm it within " +
                               std::to_string(remaining_at_send.count()) +
                               "ms; it may have taken effect");
  }
}

// Puts the whole text in at once, without a keydown and keyup per character, and wherever the
// focus is, so the target must have been focused first.
void Input::insert_text(const std::string& text, Clock::time_point deadline) {
  channel_.call("Input.insertText", {{"text", text}}, deadline);
}

// No button is held during the move, so the page sees a hover and not a drag.
void Input::mouse_move(double x, double y, Clock::time_point deadline) {
  const auto waited = remaining(deadline);
  try {
    channel_.call("Input.dispatchMouseEvent",
                  {{"type", "mouseMoved"}, {"x", x}, {"y", y}, {"button", "none"}, {"buttons", 0}},
                  deadline);
  } catch (const ReplyTimeout&) {
    throw InputNotAcknowledged(
        "the pointer move was sent but the browser did not confirm it within " +
        std::to_string(waited.count()) + "ms");
  }
}

void Input::mouse_click(double x, double y, Clock::time_point deadline) {
  // A press carries a pressure, as a real mouse's does: a shown browser
  // drops pressure-less presses aimed into a frame.
  channel_.send("Input.dispatchMouseEvent",
                {{"type", "mouseMoved"}, {"x", x}, {"y", y}, {"button", "none"}, {"buttons", 0}});
  // buttons is the set held after the event: 1 while the left button is down, 0 once it is
  // released. A clickCount of 1 on both press and release makes them one single click.
  channel_.send("Input.dispatchMouseEvent", {{"type", "mousePressed"},
                                             {"x", x},
                                             {"y", y},
                                             {"button", "left"},
                                             {"buttons", 1},
                                             {"clickCount", 1},
                                             {"force", 0.5}});
  const auto waited = remaining(deadline);
  try {
    channel_.call("Input.dispatchMouseEvent",
                  {{"type", "mouseReleased"},
                   {"x", x},
                   {"y", y},
                   {"button", "left"},
                   {"buttons", 0},
                   {"clickCount", 1}},
                  deadline);
  } catch (const ReplyTimeout&) {
    // The press and the release are on their way: the page may well have
    // acted on them. Not a time-out, so that nobody clicks again blindly.
    throw InputNotAcknowledged("the click was sent but the browser did not confirm it within " +
                               std::to_string(waited.count()) + "ms; it may have taken effect");
  }
}

}  // namespace browser::detail
