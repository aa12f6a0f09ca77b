// Which links are opened and which are refused, and what a headless run does with them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "platform/links/links.h"

namespace lacq::platform {
namespace {

TEST(LinksTest, OnlyHttpAndHttpsLinksReachTheOpener) {
    struct Case {
        std::string url;
        bool opened;
        const char* reason;  // part of the refusal's log line
    };
    // The scheme is matched without regard to case, but the url is passed on unchanged. A good
    // scheme is not enough: a newline, a space or a missing host still refuses the link, and a
    // bare host name is not completed to https.
    const Case cases[] = {
        {"https://play.google.com/store/apps/details?id=com.lacqueria", true, ""},
        {"http://lacqueria.example/privacy", true, ""},
        {"HTTPS://LACQUERIA.EXAMPLE/", true, ""},
        {"", false, "it is empty"},
        {"file:///etc/passwd", false, "only http and https links are opened, not file:"},
        {"javascript:alert(1)", false, "not javascript:"},
        {"market://details?id=x", false, "not market:"},
        {"https://evil.example/\n--help", false, "control character"},
        {"https://a.example/x y", false, "space"},
        {"--version", false, "names no scheme"},
        {"https:", false, "names no host"},
        {"lacqueria.example", false, "names no scheme"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(printable_link(c.url));
        // Declared before links because the opener holds a reference to it.
        std::vector<std::string> launched;
        Links links(false, [&](const std::string& url) {
            launched.push_back(url);
            return true;
        });
        Log::set_stderr_enabled(false);
        size_t before = Log::line_count();
        bool opened = links.open(c.url);
        auto lines = Log::lines_since(before);
        Log::set_stderr_enabled(true);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(launched.size(), c.opened ? 1u : 0u);
        ASSERT_EQ(lines.size(), 1u) << "every link opened or refused is one log line";
        if (c.opened) {
            EXPECT_EQ(launched[0], c.url) << "handed over as it is, as one argument";
            EXPECT_NE(lines[0].find("link opened: " + c.url), std::string::npos) << lines[0];
        } else {
            EXPECT_NE(lines[0].find("link refused"), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
            EXPECT_EQ(lines[0].find('\n'), std::string::npos) << "control characters are written out, not passed on";
        }
    }
}

TEST(LinksTest, AHeadlessRunLogsLinksAndOpensNone) {
    int launched = 0;
    // The opener would report success, so a false from open shows that it was not asked.
    Links links(true, [&](const std::string&) { return ++launched, true; });
    Log::set_stderr_enabled(false);
    size_t before = Log::line_count();
    // An https link with a host, the kind opened above, so only the headless flag can hold it
    // back.
    EXPECT_FALSE(links.open("https://lacqueria.example/privacy"));
    auto lines = Log::lines_since(before);
    Log::set_stderr_enabled(true);
    EXPECT_EQ(launched, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("not opened"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace lacq::platform
