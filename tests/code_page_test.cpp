// Every text of the window can be held in code page 936 (GBK), the code page
// of a Chinese Windows: each maker text and each text of Form1's design goes
// from UTF-8 to CP936 and back unchanged.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/form1_design.h"
#include "resources/maker_texts.h"

namespace palvex {
namespace {

// text converted from one code page to another by iconv; false when a
// character has no place in the target (no transliteration) or the input is
// not valid in the source.
bool Convert(const char* from, const char* to, std::string_view text, std::string& converted) {
    const iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "iconv cannot convert " << from << " to " << to;
        return false;
    }
    std::string in(text);
    converted.assign(4 * in.size() + 16, '\0');
    char* input = in.data();
    std::size_t inputLeft = in.size();
    char* output = converted.data();
    std::size_t outputLeft = converted.size();
    const std::size_t result = iconv(converter, &input, &inputLeft, &output, &outputLeft);
    iconv_close(converter);
    if (result == static_cast<std::size_t>(-1) || result > 0) return false;
    converted.resize(converted.size() - outputLeft);
    return true;
}

// Whether text (UTF-8) survives the way to CP936 and back.
bool RoundTripsThroughCp936(std::string_view text) {
    std::string gbk, back;
    return Convert("UTF-8", "CP936", text, gbk) && Convert("CP936", "UTF-8", gbk, back) &&
           back == text;
}

struct NamedText {
    std::string where;
    std::string_view text;
};

#define PALVEX_MAKER_TEXT(name) \
    NamedText {                 \
#name, name             \
    }

const std::vector<NamedText> kMakerTexts{
    PALVEX_MAKER_TEXT(PALVEX_WEBSITE_ADDRESS), PALVEX_MAKER_TEXT(PALVEX_YY_CHANNEL),
    PALVEX_MAKER_TEXT(PALVEX_QQ_NUMBER),       PALVEX_MAKER_TEXT(PALVEX_CLAN_TAG),
    PALVEX_MAKER_TEXT(PALVEX_COMPANY_NAME),    PALVEX_MAKER_TEXT(PALVEX_COPYRIGHT_LINE),
};

std::vector<NamedText> DesignTexts(const FormDesign& design) {
    std::vector<NamedText> texts{{"the title", design.title},
                                 {"the default font's face", design.defaultFont.face}};
    for (const ControlDesign& control : design.controls) {
        const std::string name = "control " + std::to_string(static_cast<int>(control.id));
        texts.push_back({name + "'s text", control.text});
        texts.push_back({name + "'s tooltip", control.tooltip});
        if (control.font) texts.push_back({name + "'s font face", control.font->face});
    }
    return texts;
}

std::string NotRepresentable(const std::vector<NamedText>& texts) {
    std::string failures;
    for (const NamedText& text : texts) {
        if (!RoundTripsThroughCp936(text.text)) {
            failures += text.where + " \"" + std::string(text.text) + "\";\n";
        }
    }
    return failures;
}

TEST(CodePage936, MakerTextsAreRepresentable) {
    EXPECT_EQ(NotRepresentable(kMakerTexts), "") << "not representable in code page 936";
}

// A maker text added to the header without a place in kMakerTexts would go unchecked.
TEST(CodePage936, EveryMakerTextIsChecked) {
    std::ifstream header(PALVEX_SOURCE_DIR "/resources/maker_texts.h");
    ASSERT_TRUE(header) << "cannot read resources/maker_texts.h";
    // Each line "#define PALVEX_NAME "text"": its name. (No std::regex: GCC 12
    // warns inside it under the sanitizers.)
    std::set<std::string> defined, checked;
    for (std::string line; std::getline(header, line);) {
        std::istringstream words(line);
        std::string directive, name, value;
        if (words >> directive >> name >> value && directive == "#define" &&
            name.rfind("PALVEX_", 0) == 0 && value.front() == '"') {
            defined.insert(name);
        }
    }
    for (const NamedText& text : kMakerTexts) checked.insert(text.where);
    EXPECT_FALSE(defined.empty());
    EXPECT_EQ(defined, checked);
}

TEST(CodePage936, Form1DesignTextsAreRepresentable) {
    EXPECT_EQ(NotRepresentable(DesignTexts(Form1Design())), "")
        << "not representable in code page 936";
}

// What the check must tell apart: code page 936 holds the Chinese texts,
// full-width punctuation, "·" and "€" (0x80, as on Windows), but not "©",
// "®" or characters beyond the BMP.
TEST(CodePage936, TellsTextsThatCodePage936CannotHold) {
    struct Case {
        std::string_view text;
        bool representable;
    };
    const Case cases[] = {
        {"版权所有 (C) Palvex", true},
        {"在使用之前，需要咨询请Q", true},
        {"Palvex丶战队 · YY：52013！", true},
        {"5 €", true},
        {"", true},
        {"版权所有 © Palvex", false},
        {"Palvex®", false},
        {"\xF0\x9F\x98\x80", false},  // U+1F600
        {"\xC3", false},              // a UTF-8 sequence cut short
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundTripsThroughCp936(c.text), c.representable) << '"' << c.text << '"';
    }
    const std::vector<NamedText> withCopyright{{"Label2's text", "版权所有 © Palvex"}};
    EXPECT_EQ(NotRepresentable(withCopyright), "Label2's text \"版权所有 © Palvex\";\n");
}

}  // namespace
}  // namespace palvex
