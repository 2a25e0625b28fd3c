/*
 * Parses "id=value" settings onto a processor's parameters, and lists those parameters.
 * applySetting finds the ranged parameter by id and hands the text to setChoice, setSwitch or
 * setFloat by parameter kind. Each of these checks the text and either sets a normalised value
 * through setValueNotifyingHost or returns a message naming the accepted values.
 * describeParameters writes one tab-separated line per ranged parameter: id, name, accepted
 * values, default and current text.
 */
#include "ParameterSetter.h"

#include <cmath>

namespace
{
juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    // This is a linear scan that returns the first match; parameters that are not ranged cannot be
    // found.
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID() == id)
                return ranged;
    return nullptr;
}

bool parsePlainNumber (const juce::String& text, double& out)
{
    const auto utf8 = text.trim().toStdString();
    if (utf8.empty())
        return false;
    char* end = nullptr;
    out = std::strtod (utf8.c_str(), &end);
    // strtod must consume the whole trimmed text, so "3 dB" fails here while " 3 " passes.
    return end != nullptr && *end == '\0';
}

juce::String formatReal (double v)
{
    // Six decimals are trimmed back: 0.5 becomes "0.5" and 2.0 becomes "2".
    auto s = juce::String (v, 6);
    if (s.containsChar ('.'))
        s = s.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return s;
}

// An exact choice name wins over an index, so choices whose names are numbers ("224",
// "algorithm" 1..10) are picked by the name a user sees; otherwise a whole number is the index.
juce::String setChoice (juce::AudioParameterChoice& p, const juce::String& text)
{
    int index = -1;
    // Names are matched trimmed and case-insensitively.
    for (int i = 0; i < p.choices.size() && index < 0; ++i)
        if (p.choices[i].equalsIgnoreCase (text.trim()))
            index = i;

    double number = 0.0;
    if (index < 0 && parsePlainNumber (text, number))
    {
        // Example with choices A, B and C: "2" picks C, while "2.5" and "3" are rejected.
        if (number != std::floor (number) || number < 0 || number >= p.choices.size())
            return "value " + text + " is neither a choice nor an index of " + p.getParameterID() + " ("
                   + p.choices.joinIntoString (", ") + "; or 0 to " + juce::String (p.choices.size() - 1) + ")";
        index = (int) number;
    }
    if (index < 0)
        return "'" + text + "' is not a choice of " + p.getParameterID() + " ("
               + p.choices.joinIntoString (", ") + ")";
    p.setValueNotifyingHost (p.convertTo0to1 ((float) index));
    return {};
}

juce::String setSwitch (juce::AudioParameterBool& p, const juce::String& text)
{
    const auto t = text.trim().toLowerCase();
    if (t == "1" || t == "on" || t == "true" || t == "yes")
        p.setValueNotifyingHost (1.0f);
    else if (t == "0" || t == "off" || t == "false" || t == "no")
        p.setValueNotifyingHost (0.0f);
    else
        return "'" + text + "' is not on or off for " + p.getParameterID();
    return {};
}

juce::String setFloat (juce::RangedAudioParameter& p, const juce::String& text)
{
    const auto& range = p.getNormalisableRange();
    double number = 0.0;
    if (parsePlainNumber (text, number))
    {
        // The 1e-6 slack lets values printed at the range edges be typed back in; NaN and
        // infinities are rejected.
        if (! std::isfinite (number) || number < range.start - 1e-6 || number > range.end + 1e-6)
            return "value " + text + " is out of range for " + p.getParameterID() + " (" + formatReal (range.start)
                   + " to " + formatReal (range.end) + ")";
        p.setValueNotifyingHost (p.convertTo0to1 ((float) number));
        return {};
    }
    // Text with a unit or a keyword: it must carry a number or an infinity to mean anything.
    if (! text.containsAnyOf ("0123456789") && ! text.toUpperCase().contains ("INF"))
        return "'" + text + "' is not a number for " + p.getParameterID();
    p.setValueNotifyingHost (p.getValueForText (text.trim()));
    return {};
}
} // namespace

juce::String applySetting (juce::AudioProcessor& processor, const juce::String& setting)
{
    const auto id = setting.upToFirstOccurrenceOf ("=", false, false).trim();
    // A setting without '=' gives the whole text as id and an empty value, which then fails as "no
    // value given".
    const auto text = setting.fromFirstOccurrenceOf ("=", false, false);
    auto* p = findParameter (processor, id);
    if (p == nullptr)
        return "unknown parameter id '" + id + "' (see --list-params)";
    if (text.trim().isEmpty())
        return "no value given for " + id;
    // Choice and bool parameters are tested before the float fallback, because they are ranged
    // too.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p))
        return setChoice (*choice, text);
    if (auto* toggle = dynamic_cast<juce::AudioParameterBool*> (p))
        return setSwitch (*toggle, text);
    return setFloat (*p, text);
}

juce::String describeParameters (juce::AudioProcessor& processor)
{
    juce::String out;
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;
        const auto& range = ranged->getNormalisableRange();
        juce::String rangeText;
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged))
            rangeText = choice->choices.joinIntoString ("|");
        else if (dynamic_cast<juce::AudioParameterBool*> (ranged) != nullptr)
            rangeText = "off|on";
        else
            rangeText = formatReal (range.start) + " .. " + formatReal (range.end);
        // The default is stored normalised, so it is mapped back to the real range for display.
        const auto defaultReal = range.convertFrom0to1 (ranged->getDefaultValue());
        out << ranged->getParameterID() << "\t" << ranged->getName (64) << "\t" << rangeText << "\tdefault "
            << formatReal (defaultReal) << "\t" << ranged->getCurrentValueAsText() << "\n";
    }
    return out;
}
