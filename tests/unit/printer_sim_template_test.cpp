/*
 * Checks how HTML templates are filled in and how JSON is written for use in pages. Values and
 * flags come from one TemplateData: double braces escape a value, triple braces insert it raw, and
 * sections appear or vanish with their flag.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "printer_sim/html_escape.hpp"
#include "printer_sim/html_template.hpp"

namespace printer_sim {
namespace {

TEST(PrinterSimTemplate, EscapesValuesAndKeepsRawOnes) {
  TemplateData data;
  data.values["name"] = "<b>\"a\" & 'b'</b>";
  data.values["rows"] = "<tr></tr>";
  EXPECT_EQ(render_template("<td>{{name}}</td>{{{rows}}}", data),
            "<td>&lt;b&gt;&quot;a&quot; &amp; &#39;b&#39;&lt;/b&gt;</td><tr></tr>");
}

TEST(PrinterSimTemplate, SectionsFollowFlagsAndNest) {
  // With only "out" set the result is [D]: the outer section is dropped together with the inner
  // one, whatever the inner flag says.
  const std::string text = "[{{#in}}A{{#out}}B{{/out}}{{^out}}C{{/out}}{{/in}}{{^in}}D{{/in}}]";
  struct Case {
    std::set<std::string, std::less<>> flags;
    const char* expected;
  };
  for (const Case& c :
       {Case{{}, "[D]"}, Case{{"in"}, "[AC]"}, Case{{"in", "out"}, "[AB]"}, Case{{"out"}, "[D]"}}) {
    TemplateData data;
    data.flags = c.flags;
    EXPECT_EQ(render_template(text, data), c.expected);
  }
}

TEST(PrinterSimTemplate, RefusesMistakes) {
  const TemplateData empty;
  for (const char* text : {"{{missing}}", "{{#open}}never closed", "{{/stray}}", "{{unclosed"}) {
    EXPECT_THROW(render_template(text, empty), std::invalid_argument) << text;
  }
}

TEST(PrinterSimTemplate, ScriptJsonCannotEndTheScript) {
  const std::string out = script_json({{"notice", "</script><!-- x"}});
  // Without any < neither a closing script tag nor a comment opener can occur, while parsing still
  // gives back the original text.
  EXPECT_EQ(out.find('<'), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(out)["notice"], "</script><!-- x");
}

TEST(PrinterSimTemplate, JsonTextReplacesBrokenUtf8) {
  // By default nlohmann's dump throws on invalid UTF-8; here the byte FF becomes U+FFFD.
  EXPECT_EQ(json_text(nlohmann::json("a\xff")), "\"a\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace printer_sim
