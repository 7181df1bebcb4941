#include "core/BrimURL.h"

#include <gtest/gtest.h>

namespace {

std::string show(const QString &text)
{
    return text.toUtf8().toPercentEncoding(":/?#&=@[]!$'()*+,;~").toStdString();
}

} // namespace

TEST(BrimURLError, DescriptionIsFixed)
{
    EXPECT_EQ(BrimURLError().localizedDescription(), QStringLiteral("Enter a complete HTTP or HTTPS URL without credentials or spaces."));
}

TEST(BrimURL, Validation)
{
    const QString accepted[] = {
        "https://example.com/a%20b", "https://example.com/%C2%A0", // encoded whitespace is allowed
        "https://example.com/%E2%82%AC", "HTTPS://Example.com", "hTTp://example.com", "https://example.com:65535/",
        "https://example.com:0/", "https://example.com:00080/", "https://example.com:/", "https://[::1]:8080/x",
        "https://example.com/p?utm_source=a&id=7&fbclid=x#top", "https://example.com?", "https://example.com#",
        QString::fromUtf8("https://b\u00FCcher.example/\u00E4?q=\u00F6#\u00FC"), QString::fromUtf8("https://\u4F8B\u3048.jp/"),
        QString::fromUtf8("https://example.com/\U0001F600"),
        // A combining mark joins the last "/" of "://": the host is what follows.
        QString::fromUtf8("https://\u0301example.com/"),
    };
    const QString refused[] = {
        "", " https://example.com", "https://example.com ", "https://exa\tmple.com", "https://example.com/\n",
        "https://example.com/\r",
        QString::fromUtf8("https://example.com/\u200B"), // zero-width space, Cf
        QString::fromUtf8("https://example.com/a\u00A0b"), // no-break space, Zs
        QString::fromUtf8("https://example.com/\u2028"), QString::fromUtf8("https://example.com/\u0085"),
        QString::fromUtf8("https://example.com/\u00AD"), // soft hyphen, Cf
        "https://example.com/" + QString(QChar(0xD800)), // unpaired surrogate
        "https://example.com/%0A", "https://example.com/%E2%80%8B", "https://example.com/%zz", "https://example.com/100%",
        "https://example.com/%4", "https://example.com/%FF", "https://example.com/%C0%AF", // overlong UTF-8
        "https://example.com/%ED%A0%80", // encoded surrogate
        "ftp://example.com", "mailto:someone", "example.com", "//example.com/path", "https:example.com",
        "https:/example.com", "https:///path", "https://", "https://user@example.com", "https://user:pass@example.com/",
        "https://:pass@example.com/", "https://@example.com/", "https://example.com:65536/",
        "https://example.com:99999999999999999999/", "https://example.com:8a/", "https://example.com\\path",
        "https://example.com/a\\b", "https://[::1/x", "https://example.com/?q=a|b",
        QString::fromUtf8("ht\u00FCtp://example.com/"), QString::fromUtf8("https://example.com:8\u0661/"),
        QString::fromUtf8("https://\u00FC@example.com/"), QString::fromUtf8("https://\u0301/"),
    };
    for (const QString &text : accepted) {
        const Result<QString, BrimURLError> result = BrimURL::validated(text);
        ASSERT_TRUE(result.ok()) << show(text);
        EXPECT_EQ(result.value(), text) << "validation must not rewrite the address: " << show(text);
    }
    for (const QString &text : refused)
        EXPECT_FALSE(BrimURL::validated(text).ok()) << show(text);
}

TEST(BrimURL, Cleaning)
{
    struct Row { QString text; QString cleaned; };
    const Row rows[] = {
        {"https://example.com/p?utm_source=a&id=7&fbclid=x#top", "https://example.com/p?id=7#top"},
        {"https://example.com/?UTM_Source=a", "https://example.com/"},
        {"https://example.com/?utm%5Fsource=a&x=1", "https://example.com/?x=1"},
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
    // A query that may carry a signature or a credential is left whole.
    for (const char *kept : {"X-Amz-Signature=b", "access_token=1", "oauth=1", "author=1", "my-key=1", "expires=1",
                             "key-pair-id=1", "x-goog-date=1", "API%5FKEY=1", "Sig=1"}) {
        const QString text = QStringLiteral("https://example.com/?utm_source=a&") + QLatin1String(kept);
        EXPECT_EQ(BrimURL::clean(text).value(), text);
    }
    for (const char *bad : {"", "https://user@example.com/?utm_source=1", "ftp://example.com/?fbclid=1"})
        EXPECT_FALSE(BrimURL::clean(QString::fromUtf8(bad)).ok()) << bad;
}
