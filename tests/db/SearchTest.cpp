/*
 * Checks ContainsWord against a table of texts. In these cases a match counts only when a
 * character stands before it and that character and the one after it (or the text's end) are not
 * ASCII letters or digits, and letters match regardless of case. So the text's first word never
 * matches, and an empty word or text finds nothing.
 */
#include "db/Search.h"
#include <gtest/gtest.h>

TEST(ContainsWord, FindsWholeWordsOnly)
{
    struct Case {
        const char* Name;
        const char* Text;
        const char* Word;
        bool Found;
    };
    const Case cases[] = {
        {"first quoted value", "\"123\",\"4\"", "123", true},
        {"last value, ending the text", "\"9\",\"123\"", "123", true},
        {"followed by the line break", "\"9\",\"123\"\r\n", "123", true},
        {"only the start or the end of longer runs", "\"1234\",\"A123\"", "123", false},
        {"followed by a letter", "\"123A\"", "123", false},
        {"the text's first word is never a candidate", "123,\"456\"", "123", false},
        {"the word after the first", "123,\"456\"", "456", true},
        {"a header name after the first", "Alias;Serienr\r\n\"x\",\"1\"", "Serienr", true},
        {"the first header name", "Alias;Serienr", "Alias", false},
        {"letters ignore case", "\"abc\"", "ABC", true},
        {"empty word", "\"x\",\"abc\"", "", false},
        {"empty text", "", "123", false},
        {"the word does not fit", "\"12\"", "123", false},
        {"a word may hold separators", "\"a b\",\"c\"", "a b", true},
        {"a non-ASCII letter separates words", "\"x\u00e4123\"", "123", true},
    };
    for (const Case& c : cases) {
        // Labels any failing expectation with the case's name, since every case runs through the
        // same EXPECT line.
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ContainsWord(QString::fromUtf8(c.Text), QString::fromUtf8(c.Word)), c.Found);
    }
}
