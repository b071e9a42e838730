/*
 * Registers a GET route for each embedded file that lies in a sub-folder, with a content type
 * chosen by its ending. Files directly under the pages folder get no route here.
 */
#include <string>
#include <string_view>

#include "printer_sim/routes.hpp"
#include "printer_sim_embedded.hpp"

namespace printer_sim {

namespace {

constexpr std::string_view kPagesDir = "pages/";

const char* content_type(std::string_view path) {
  const auto ends_with = [path](std::string_view suffix) {
    // The size check comes first because the unsigned subtraction would wrap for a path shorter
    // than the suffix.
    return path.size() >= suffix.size() && path.substr(path.size() - suffix.size()) == suffix;
  };
  if (ends_with(".js")) return "text/javascript; charset=UTF-8";
  if (ends_with(".css")) return "text/css; charset=UTF-8";
  if (ends_with(".gif")) return "image/gif";
  return "application/octet-stream";
}

}  // namespace

void add_asset_routes(httplib::Server& server) {
  for (const auto& [path, body] : pages::all_files()) {
    // Pages are templates served by their own routes; only files in the
    // sub-folders (scripts, style sheet, image) are served as they are.
    const std::string_view relative = path.substr(kPagesDir.size());
    // Assumes that embedded paths start with "pages/": "pages/js/a.js" leaves "js/a.js" and is
    // served, "pages/a.html" leaves no slash and is skipped.
    if (relative.find('/') == std::string_view::npos) continue;
    const std::string url = std::string(kAssetPrefix) + std::string(relative);
    const std::string_view content = body;
    const char* type = content_type(path);
    // Captures a view and not a copy, so the embedded bytes must live as long as the server.
    server.Get(url, [content, type](const httplib::Request&, httplib::Response& response) {
      response.set_header("Cache-Control", "no-cache");
      response.set_content(content.data(), content.size(), type);
    });
  }
}

}  // namespace printer_sim
