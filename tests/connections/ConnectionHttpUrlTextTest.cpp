#include <gtest/gtest.h>

#include "UrlText.h"

TEST(RemoveUrlUserInfo, DropsUserAndPasswordAndKeepsEverythingElse)
{
    const struct {
        const char* url;
        const char* shown;
    } cases[] = {
        {"bob:secret@host", "host"},
        {"http://bob:secret@host:8080/p?q=1", "http://host:8080/p?q=1"},
        {"HTTPS://bob:secret@host/p", "HTTPS://host/p"},
        {"bob@host:81", "host:81"},
        {"http://bob:pa@ss@host/p", "http://host/p"},
        {"ftp://user:password@h/pub", "ftp://h/pub"},
        {"bob:secret@127.0.0.1:8080//mypage.php", "127.0.0.1:8080//mypage.php"},
        // An "@" in the path or query is no user part.
        {"host/form?mail=a@b.example", "host/form?mail=a@b.example"},
        {"http://host/a@b", "http://host/a@b"},
        {"host", "host"},
        {"http://host", "http://host"},
        {"", ""},
        {"@host", "host"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemoveUrlUserInfo(c.url), c.shown) << c.url;
}

TEST(HasUrlScheme, RecognisesAnySchemeInAnyCase)
{
    const struct {
        const char* url;
        bool scheme;
    } cases[] = {
        {"http://host", true},
        {"HTTP://host", true},
        {"https://host", true},
        {"HtTpS://host/p", true},
        {"ftp://host", true},
        {"svn+ssh://host", true},
        {"host", false},
        {"host:8080/p", false},
        {"bob:secret@host", false},
        {"://host", false},
        {"1http://host", false},
        {"host/page?next=http://other", false},
        {"http:/host", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasUrlScheme(c.url), c.scheme) << c.url;
}
