// Program paths with every character that a shell or a desktop launcher could take for something
// else, each with the Exec text that quotes it and the line of the file that holds that text: the
// cases of the desktop entry's own tests and of GLib's launcher reading what we write.
#pragma once

namespace desktop_cases {

struct QuoteCase {
    const char* label;
    const char* arg;
    const char* exec;      // the Exec text: the quoting of the command line
    const char* fileLine;  // the line in the file: that text with the value escapes
};

// clang-format off
inline const QuoteCase kQuoteCases[] = {
    {"plain",     "/opt/apps/tintpost",   R"(/opt/apps/tintpost)",       R"(Exec=/opt/apps/tintpost)"},
    {"space",     "/opt/my apps/tp",      R"("/opt/my apps/tp")",        R"(Exec="/opt/my apps/tp")"},
    {"tab",       "/opt/my\tapps/tp",     "\"/opt/my\tapps/tp\"",        R"(Exec="/opt/my\tapps/tp")"},
    {"dquote",    R"(/opt/"Apps"/tp)",    R"("/opt/\"Apps\"/tp")",       R"(Exec="/opt/\\"Apps\\"/tp")"},
    {"squote",    "/opt/it's/tp",         R"("/opt/it's/tp")",           R"(Exec="/opt/it's/tp")"},
    {"backslash", R"(/opt/a\b/tp)",       R"("/opt/a\\b/tp")",           R"(Exec="/opt/a\\\\b/tp")"},
    {"dollar",    "/opt/$HOME/tp",        R"("/opt/\$HOME/tp")",         R"(Exec="/opt/\\$HOME/tp")"},
    {"backtick",  "/opt/`id`/tp",         R"("/opt/\`id\`/tp")",         R"(Exec="/opt/\\`id\\`/tp")"},
    {"percent",   "/opt/100%/tp",         R"(/opt/100%%/tp)",            R"(Exec=/opt/100%%/tp)"},
    {"field code","/opt/%u/tp",           R"(/opt/%%u/tp)",              R"(Exec=/opt/%%u/tp)"},
    {"semicolon", "/opt/a;b/tp",          R"("/opt/a;b/tp")",            R"(Exec="/opt/a;b/tp")"},
    {"ampersand", "/opt/a&b/tp",          R"("/opt/a&b/tp")",            R"(Exec="/opt/a&b/tp")"},
    {"pipe",      "/opt/a|b/tp",          R"("/opt/a|b/tp")",            R"(Exec="/opt/a|b/tp")"},
    {"asterisk",  "/opt/a*/tp",           R"("/opt/a*/tp")",             R"(Exec="/opt/a*/tp")"},
    {"question",  "/opt/a?/tp",           R"("/opt/a?/tp")",             R"(Exec="/opt/a?/tp")"},
    {"hash",      "/opt/#a/tp",           R"("/opt/#a/tp")",             R"(Exec="/opt/#a/tp")"},
    {"tilde",     "/opt/~a/tp",           R"("/opt/~a/tp")",             R"(Exec="/opt/~a/tp")"},
    {"parens",    "/opt/a(b)/tp",         R"("/opt/a(b)/tp")",           R"(Exec="/opt/a(b)/tp")"},
    {"less",      "/opt/a<b/tp",          R"("/opt/a<b/tp")",            R"(Exec="/opt/a<b/tp")"},
    {"greater",   "/opt/a>b/tp",          R"("/opt/a>b/tp")",            R"(Exec="/opt/a>b/tp")"},
    {"chinese",   "/opt/颜色工具/tp",      R"(/opt/颜色工具/tp)",          R"(Exec=/opt/颜色工具/tp)"},
    {"all of it", R"(/My "Apps" $HOME 100% 颜色/tp)", R"("/My \"Apps\" \$HOME 100%% 颜色/tp")",
                  R"(Exec="/My \\"Apps\\" \\$HOME 100%% 颜色/tp")"},
};
// clang-format on

}  // namespace desktop_cases
