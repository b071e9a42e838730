#pragma once
// The demo's unattended mode: one update and one deletion through the window's
// own buttons against the printer simulator, then a check of what the
// simulator holds.
#include <filesystem>
#include <string>

#include "app/demo/scripted_boxes.hpp"
#include "app/main_window.hpp"
#include "printer_sim/simulator.hpp"

namespace app::demo {

struct DemoEntries {
  std::string to_update;
  std::string to_delete;
};

// Blocks while both runs take place (each up to a few minutes on a failing
// path). Writes tavemir-start.png and tavemir-done.png into `screenshots`
// (the boxes add tavemir-box-info.png and tavemir-box-question.png there).
// Returns true only if both runs reported success and the simulator shows
// exactly the two changes and two logouts. Prints its findings on stdout.
bool run_autopilot(App& window, const ScriptedBoxes& boxes, const printer_sim::Simulator& sim,
                   const DemoEntries& entries, const std::string& password,
                   const std::filesystem::path& screenshots);

}  // namespace app::demo
