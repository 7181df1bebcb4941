#include "core/BrimURL.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::string show(const QString &text)
{
    return text.toUtf8().toPercentEncoding(":/?#&=@[]!$'()*+,;~").toStdString();
}

} // namespace

TEST(BrimURLError, DescriptionIsFixed)
{
    const BrimURLError error;
    EXPECT_EQ(error.description(), QStringLiteral("Enter a complete HTTP or HTTPS URL without credentials or spaces."));
    EXPECT_EQ(error.localizedDescription(), error.description());
    EXPECT_EQ(error, BrimURLError{});
}

TEST(BrimURL, Validation)
{
    struct Row { QString text; bool valid; };
    const Row rows[] = {
        {"", false},
        {" https://example.com", false},
        {"https://example.com ", false},
        {"https://exa\tmple.com", false},
        {"https://example.com/\n", false},
        {"https://example.com/\r", false},
        {QString::fromUtf8("https://example.com/\u200B"), false},       // zero-width space, Cf
        {QString::fromUtf8("https://example.com/a\u00A0b"), false},     // no-break space, Zs
        {QString::fromUtf8("https://example.com/\u2028"), false},       // line separator
        {QString::fromUtf8("https://example.com/\u0085"), false},       // next line, Cc
        {QString::fromUtf8("https://example.com/\u00AD"), false},       // soft hyphen, Cf
        {"https://example.com/" + QString(QChar(0xD800)), false},       // unpaired surrogate
        {"https://example.com/a%20b", true},
        {"https://example.com/%0A", false},
        {"https://example.com/%E2%80%8B", false},                        // encoded zero-width space
        {"https://example.com/%C2%A0", true},                             // encoded whitespace is allowed
        {"https://example.com/%zz", false},
        {"https://example.com/100%", false},
        {"https://example.com/%4", false},
        {"https://example.com/%FF", false},
        {"https://example.com/%C0%AF", false},                           // overlong UTF-8
        {"https://example.com/%ED%A0%80", false},                        // encoded surrogate
        {"https://example.com/%E2%82%AC", true},
        {"ftp://example.com", false},
        {"mailto:someone", false},
        {"example.com", false},
        {"//example.com/path", false},
        {"HTTPS://Example.com", true},
        {"hTTp://example.com", true},
        {"https:example.com", false},
        {"https:/example.com", false},
        {"https:///path", false},
        {"https://", false},
        {"https://user@example.com", false},
        {"https://user:pass@example.com/", false},
        {"https://:pass@example.com/", false},
        {"https://@example.com/", false},
        {"https://example.com:65535/", true},
        {"https://example.com:0/", true},
        {"https://example.com:00080/", true},
        {"https://example.com:65536/", false},
        {"https://example.com:99999999999999999999/", false},
        {"https://example.com:/", true},
        {"https://example.com:8a/", false},
        {"https://example.com\\path", false},
        {"https://example.com/a\\b", false},
        {"https://[::1]:8080/x", true},
        {"https://[::1/x", false},
        {"https://example.com/?q=a|b", false},
        {"https://example.com/p?utm_source=a&id=7&fbclid=x#top", true},
        {"https://example.com?", true},
        {"https://example.com#", true},
        {QString::fromUtf8("https://b\u00FCcher.example/\u00E4?q=\u00F6#\u00FC"), true},
        {QString::fromUtf8("https://\u4F8B\u3048.jp/"), true},
        {QString::fromUtf8("https://example.com/\U0001F600"), true},
        {QString::fromUtf8("ht\u00FCtp://example.com/"), false},
        {QString::fromUtf8("https://example.com:8\u0661/"), false},
        {QString::fromUtf8("https://\u00FC@example.com/"), false},
        // A combining mark joins the last "/" of "://": the host is what follows.
        {QString::fromUtf8("https://\u0301example.com/"), true},
        {QString::fromUtf8("https://\u0301/"), false},
    };
    for (const Row &row : rows) {
        const Result<QString, BrimURLError> result = BrimURL::validated(row.text);
        EXPECT_EQ(result.ok(), row.valid) << show(row.text);
        if (result.ok()) {
            EXPECT_EQ(result.value(), row.text) << "validation must not rewrite the address: " << show(row.text);
        }
    }
}

TEST(BrimURL, Cleaning)
{
    struct Row { QString text; QString cleaned; };
    const Row rows[] = {
        {"https://example.com/p?utm_source=a&id=7&fbclid=x#top", "https://example.com/p?id=7#top"},
        {"https://example.com/?UTM_Source=a", "https://example.com/"},
        {"https://example.com/?utm%5Fsource=a&x=1", "https://example.com/?x=1"},
        {"https://example.com/?utm_source=a&X-Amz-Signature=b", "https://example.com/?utm_source=a&X-Amz-Signature=b"},
        {"https://example.com/?utm_source=a&access_token=1", "https://example.com/?utm_source=a&access_token=1"},
        {"https://example.com/?utm_source=a&oauth=1", "https://example.com/?utm_source=a&oauth=1"},
        {"https://example.com/?utm_source=a&author=1", "https://example.com/?utm_source=a&author=1"},
        {"https://example.com/?utm_source=a&my-key=1", "https://example.com/?utm_source=a&my-key=1"},
        {"https://example.com/?utm_source=a&expires=1", "https://example.com/?utm_source=a&expires=1"},
        {"https://example.com/?utm_source=a&key-pair-id=1", "https://example.com/?utm_source=a&key-pair-id=1"},
        {"https://example.com/?utm_source=a&x-goog-date=1", "https://example.com/?utm_source=a&x-goog-date=1"},
        {"https://example.com/?utm_source=a&API%5FKEY=1", "https://example.com/?utm_source=a&API%5FKEY=1"},
        {"https://example.com/?utm_source=a&Sig=1", "https://example.com/?utm_source=a&Sig=1"},
        {"https://example.com/?a=1&&b=2", "https://example.com/?a=1&&b=2"},
        {"https://example.com/?fbclid", "https://example.com/"},
        {"https://example.com/?", "https://example.com/?"},
        {"https://example.com/", "https://example.com/"},
        {"https://example.com/#?utm_source=a", "https://example.com/#?utm_source=a"},
        {"https://example.com/?a=1&gclid=2&b=%41&utm_x#f?utm_y=1", "https://example.com/?a=1&b=%41#f?utm_y=1"},
        {"https://example.com/?&fbclid=1", "https://example.com/?"},
        {"https://example.com/?gclid=1&", "https://example.com/?"},
        {"https://example.com/?fbclid=1&fbclid=2&gbraid=3&wbraid&yclid&ttclid&twclid&igshid&mc_eid&mc_cid&msclkid&dclid",
         "https://example.com/"},
        {"https://example.com/?fbclid2=1&xfbclid=2", "https://example.com/?fbclid2=1&xfbclid=2"},
        // Everything outside the query stays exactly as typed.
        {"HTTPS://ExAmPle.COM:0443/%7e/A%2fB/?Utm_Medium=x&Q=%c3%a9+1#Frag%20ment",
         "HTTPS://ExAmPle.COM:0443/%7e/A%2fB/?Q=%c3%a9+1#Frag%20ment"},
        {QString::fromUtf8("https://b\u00FCcher.example/\u00E4?utm_source=\u00F6&q=\u00F6#\u00FC"),
         QString::fromUtf8("https://b\u00FCcher.example/\u00E4?q=\u00F6#\u00FC")},
        // Full lower-casing: "İ" lower-cases to "i" and a combining dot, so this is no tracking name.
        {QString::fromUtf8("https://example.com/?\u0130D=1&UTM_\u0130=2"), QString::fromUtf8("https://example.com/?\u0130D=1")},
    };
    for (const Row &row : rows) {
        const Result<QString, BrimURLError> result = BrimURL::clean(row.text);
        ASSERT_TRUE(result.ok()) << show(row.text);
        EXPECT_EQ(result.value(), row.cleaned) << show(row.text);
    }
    for (const char *bad : {"", "https://user@example.com/?utm_source=1", "ftp://example.com/?fbclid=1"})
        EXPECT_FALSE(BrimURL::clean(QString::fromUtf8(bad)).ok()) << bad;
}

// Cleaning is idempotent, only ever removes characters, and keeps valid
// addresses valid, over many generated addresses (fixed seed).
TEST(BrimURL, CleanTwiceEqualsCleanOnce)
{
    std::mt19937 random(20261206);
    auto pick = [&](std::initializer_list<const char *> options) {
        std::uniform_int_distribution<size_t> d(0, options.size() - 1);
        return QString::fromUtf8(*(options.begin() + d(random)));
    };
    int cleanedSome = 0;
    int refused = 0;
    for (int n = 0; n < 20000; ++n) {
        QString text = pick({"https", "http", "HTTPS", "HtTp", "ftp"}) + pick({"://", "://", "://", ":", ":/"});
        if (random() % 10 == 0)
            text += pick({"u@", "u:p@", "@"});
        text += pick({"example.com", "EXAMPLE.com", "b\u00FCcher.de", "[::1]", "", "a\\b", "192.168.0.1"});
        if (random() % 4 == 0)
            text += pick({":80", ":65536", ":", ":0443"});
        text += pick({"", "/", "/p", "/a%20b", "/%zz", "/%C3%A9", "/\u00E4/x", "/a b"});
        if (random() % 4 != 0) {
            text += u'?';
            const int items = int(random() % 5);
            for (int i = 0; i < items; ++i) {
                if (i > 0)
                    text += u'&';
                text += pick({"utm_source", "UTM_Medium", "utm%5Fcampaign", "fbclid", "gclid", "id", "q", "",
                              "token", "x-amz-date", "page", "%C3", "Author", "ref"});
                if (random() % 3 != 0)
                    text += u'=' + pick({"1", "", "a%26b", "%C3%A9", "x=y", "\u00F6"});
            }
        }
        if (random() % 3 == 0)
            text += u'#' + pick({"", "top", "?utm_source=1", "a&fbclid=2"});

        const Result<QString, BrimURLError> once = BrimURL::clean(text);
        if (!once.ok()) {
            ++refused;
            EXPECT_FALSE(BrimURL::validated(text).ok()) << show(text);
            continue;
        }
        EXPECT_TRUE(BrimURL::validated(once.value()).ok()) << show(text);
        EXPECT_LE(once.value().size(), text.size()) << show(text);
        if (once.value() != text)
            ++cleanedSome;
        const Result<QString, BrimURLError> twice = BrimURL::clean(once.value());
        ASSERT_TRUE(twice.ok()) << show(text);
        EXPECT_EQ(twice.value(), once.value()) << show(text);
    }
    // The generator must exercise all three outcomes.
    EXPECT_GT(cleanedSome, 500);
    EXPECT_GT(refused, 1000);
}
