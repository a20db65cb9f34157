/*
 * Turns a plain value into the text and unit shown for it, and typed text back into a plain value.
 * parameterValueText takes the first source that applies: texts by language, texts by value,
 * special texts, then a formatted number. The unit is chosen separately but by the same
 * thresholds, so the switch to kHz or seconds must be changed in both places. Bad parameter
 * indices end in the exception from parameterSpec.
 */
#include "ParameterTexts.h"

#include "ParameterTable.h"
#include "ProductConstants.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace
{
// The list position a value names: the value truncated towards zero. NaN names
// the first entry; negative and too large values lie outside every list.
size_t valueTextIndex(float v, size_t listSize)
{
    if (std::isnan(v))
        return 0;
    // 4.9 names entry 4, and -0.5 truncates to negative zero, which is not below zero and names
    // entry 0. Both limits are tested before the cast, which would be undefined for values outside
    // size_t.
    const float truncated = std::trunc(v);
    if (truncated < 0.0f || truncated >= float(listSize))
        throw std::out_of_range("vector::at");
    return size_t(truncated);
}

// Compares with a tolerance, so -95.995 still counts as -96 after a conversion that is not exact.
// The first match wins.
const SpecialValueText* specialTextFor(const ParameterSpec& spec, float v)
{
    for (const SpecialValueText& special : spec.specialValueTexts)
        if (double(std::fabs(v - special.value)) < 0.01)
            return &special;
    return nullptr;
}

// An entry with a null or empty text does not count; such a value is printed as a number.
bool hasSpecialText(const ParameterSpec& spec, float v)
{
    const SpecialValueText* special = specialTextFor(spec, v);
    return special != nullptr && special->text != nullptr && *special->text != '\0';
}

double roundHalfAway(double x) { return std::round(x); }

juce::String printNumber(const std::string& format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), format.c_str(), value);
    return juce::String(buffer);
}

// Every ".<digits>f" in a printf format becomes ".<decimals>f".
std::string withDecimals(const std::string& format, int decimals)
{
    std::string result;
    for (size_t i = 0; i < format.size(); ++i)
    {
        size_t end = i + 1;
        // Runs on only from a dot; for other characters end stays at i + 1 and the character is
        // copied. "+%0.1f" with two decimals becomes "+%0.2f".
        while (format[i] == '.' && end < format.size() && std::isdigit((unsigned char) format[end]))
            ++end;
        if (format[i] == '.' && end > i + 1 && end < format.size() && format[end] == 'f')
        {
            result += '.';
            result += std::to_string(decimals);
            result += 'f';
            // Leaves i on the 'f', which the loop increment then skips.
            i = end;
        }
        else
        {
            result += format[i];
        }
    }
    return result;
}

int decimalsFor(const ParameterSpec& spec, const DspParameterInfo& info, float v)
{
    double step = double(info.resolution.numerator), den = double(info.resolution.denominator);
    if (info.significantDigits && !info.fixedResolution)
    {
        const double e = std::floor(std::log10(double(v))) - 2.0;
        if (e > 0.0) // NaN and non-positive exponents keep the resolution
            step *= roundHalfAway(std::pow(10.0, e));
    }
    else if (info.extraDecimalBelowTen && std::fabs(v) < 10.0f)
    {
        den *= 10.0;
    }
    // Just enough decimals to show one step: 0.1 gives 1, 0.05 gives 2. Steps of 1 or more would
    // give a negative count, which fmax raises to 0.
    return int(std::ceil(std::fmax(-std::log10(step / den), 0.0)));
}
} // namespace

ParameterValueText parameterValueText(int index, bool forControl, int language, bool keepFormatAtZero, float v)
{
    const ParameterSpec& spec = parameterSpec(index);
    // Needs no check of its own, because parameterSpec has already thrown for a bad index.
    const DspParameterInfo& info = dspParameterTable[size_t(index)];

    if (!spec.auxTextMap.empty())
    {
        const auto it = spec.auxTextMap.find(languageCode(language));
        // A language without an entry falls through to the value texts.
        if (it != spec.auxTextMap.end())
            return {juce::String::fromUTF8(it->second[valueTextIndex(v, it->second.size())].c_str()), false};
    }
    if (spec.valueTexts.size() >= 2)
        return {juce::String::fromUTF8(spec.valueTexts[valueTextIndex(v, spec.valueTexts.size())]), false};
    if (spec.valueTexts.size() == 1)
    {
        if (spec.controlKind == 1 && !forControl)
            return {v > 0.0f ? "On" : "Off", false};
        return {juce::String::fromUTF8(spec.valueTexts[0]), false};
    }
    if (hasSpecialText(spec, v))
        return {juce::String::fromUTF8(specialTextFor(spec, v)->text), true};

    std::string format = spec.format != nullptr ? spec.format : "%g";
    // The plus is literal text in the format. It is dropped for zero and for negative numbers,
    // which would otherwise read "+-3.0".
    if (v <= 0.0f && !format.empty() && format.front() == '+')
        format.erase(0, 1);

    // 1234 Hz becomes "1.23" and 12345 Hz becomes "12.3"; parameterUnitText adds "kHz" under the
    // same condition.
    if (v >= 1000.0f && spec.scaleKind == 1 && spec.valueKind == 5)
        return {printNumber(v < 10000.0f ? "%0.2f" : "%0.1f", double(v) / 1000.0), false};

    if (spec.scaleKind == 7)
    {
        double den = double(info.resolution.denominator);
        // Tests the range minimum rather than v, so the number of decimals stays the same over the
        // whole range.
        if (info.extraDecimalBelowTen && std::fabs(spec.minValue) < 10.0f && (!info.significantDigits || info.fixedResolution))
            den *= 10.0;
        const int decimals = int(roundHalfAway(std::fmax(std::log10(den), 0.0)));
        return {printNumber("%0." + std::to_string(decimals) + "f", double(v)), false};
    }

    const int decimals = decimalsFor(spec, info, v);
    double printed = v;
    if (v != 0.0f && spec.extraDecimalBelowTen != 0 && std::fabs(v) < 10.0f)
        format = withDecimals(format, decimals);
    else if (spec.valueKind == 8)
    {
        // From 1000 on, times are divided by 1000 and get three more decimals, so no digit is
        // lost: 1500 with no decimals reads "1.500", with the unit "s".
        format = "%0." + std::to_string(decimals + (v >= 1000.0f ? 3 : 0)) + "f";
        if (v >= 1000.0f)
            printed = double(v) / 1000.0;
    }
    else if (v == 0.0f && !keepFormatAtZero && spec.controlStyle == 10)
        format = "%0.0f";
    return {printNumber(format, printed), false};
}

juce::String parameterUnitText(int index, bool fullText, float v)
{
    const ParameterSpec& spec = parameterSpec(index);
    if (hasSpecialText(spec, v))
        return {};
    if (spec.scaleKind == 1 && v >= 1000.0f && spec.valueKind == 5)
        return "kHz";
    if (v >= 1000.0f && spec.valueKind == 8)
        return "s";
    if (!fullText && spec.controlStyle == 10 && parameterValueText(index, true, 0, false, v).text.length() > 1)
        return {};
    return spec.unit != nullptr ? juce::String::fromUTF8(spec.unit) : juce::String();
}

juce::String parameterHostUnitText(int index, float v)
{
    constexpr int32_t decibelKind = 4;
    const ParameterSpec& spec = parameterSpec(index);
    // The two gain rows without a unit show none in the editor, but the host still gets "dB" for
    // them.
    if (spec.unit == nullptr && spec.valueKind == decibelKind && spec.valueTexts.empty() && !hasSpecialText(spec, v))
        return "dB";
    return parameterUnitText(index, true, v);
}

float parameterPlainValueForText(int index, const juce::String& text)
{
    const ParameterSpec& spec = parameterSpec(index);
    juce::String t = text.trim();
    if (t.startsWithChar('(') && t.endsWithChar(')')) // a value the current layout does not allow
        t = t.substring(1, t.length() - 1).trim();

    // Texts are tried before numbers, because from_chars would read "-Inf" as negative infinity
    // instead of -96.
    for (const SpecialValueText& special : spec.specialValueTexts)
        if (special.text != nullptr && t.equalsIgnoreCase(juce::String::fromUTF8(special.text)))
            return special.value;
    for (size_t k = 0; k < spec.valueTexts.size(); ++k)
        if (t.equalsIgnoreCase(juce::String::fromUTF8(spec.valueTexts[k])))
            return float(k);

    // The leading number, read without regard to the C locale.
    const std::string s = t.toStdString();
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // from_chars rejects a leading plus, which the gain texts can carry.
    if (first != last && *first == '+')
        ++first;
    double number = 0;
    const auto [end, error] = std::from_chars(first, last, number);
    if (error == std::errc::result_out_of_range)
    {
        // from_chars leaves number untouched when the value does not fit, so it is rebuilt from
        // the text: "1e-999" gives 0, "-1e999" gives negative infinity.
        const std::string digits(first, end);
        const bool tiny = digits.find("e-") != std::string::npos || digits.find("E-") != std::string::npos;
        number = tiny ? 0.0 : (digits.front() == '-' ? -HUGE_VAL : HUGE_VAL);
    }
    else if (error != std::errc())
        return spec.minValue;

    // "1.5 kHz" gives 1500; other trailing text is ignored. The result is neither clamped nor
    // snapped here.
    const juce::String rest = juce::String(juce::CharPointer_UTF8(end)).trimStart();
    if (rest.startsWithIgnoreCase("kHz"))
        number *= 1000.0;
    return float(number);
}
