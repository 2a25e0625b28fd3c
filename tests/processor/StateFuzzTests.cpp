/*
 * Fuzzes state restore by mutating real saved states and feeding each result to one long-lived
 * processor. Some mutations work on the element tree, which is then written back through the
 * framework's binary wrapping; others change the unwrapped text or the wrapped block byte by byte.
 * After every restore each parameter, program, machine, override and slot value must be within
 * bounds. Every 50 inputs the machine is switched so slot contents go live, and every 250 inputs a
 * block is rendered and must be finite. One seeded Mutator makes every random choice, so a failing
 * input index and its logged mutations replay exactly.
 */
#include "StateTestHelpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace statetest;

namespace
{
// Fixed seed, shared with the render noise, so the input sequence and every reported input index
// are the same on every run.
constexpr unsigned kSeed = 20261213u;
// Number of mutated inputs, all fed to the same processor; the time they take is printed after the
// loop.
constexpr int kInputs = 10000;
// Tested as i % 50 == 49, so the first switch comes after input 49.
constexpr int kSwitchEvery = 50;  // switch machines, so slot contents go live too
// Tested as i % 250 == 0, so input 0 is rendered too.
constexpr int kRenderEvery = 250; // and render a block

// Texts written into attributes: not numbers, beyond float, double and int, negative,
// fractional, markup, and a few plausible ones.
const char* const kNastyValues[] = { "nan", "NaN", "-nan", "inf", "-inf", "1e30", "-1e30", "1e300", "-1e300",
                                     "1e309", "2147483648", "-2147483649", "4294967296", "abc", "", " 7 ", "0x1F",
                                     "3.5", "-1", "0", "1", "2", "5", "49", "50", "120", "174", "259", "1e-40", "-0",
                                     "<a>", "&amp;", "\"" };
// Attribute names that the saved states shown here use on the root, on slots and on PARAM
// children. Setting or removing these reaches the restore's read paths instead of attributes it
// ignores.
const char* const kAttributeNames[] = { "value", "id", "slot", "program", "row", "engineOverride", "currentProgram",
                                        "programRow", "activeMachine", "modeVersion", "charV2" };
// Tags for renamed and wrapping elements: the parameter, slot and root tags mixed with unknown
// ones.
const char* const kTagNames[] = { "PARAM", "X", "MACHINE_AB", "PARAMS", "q" };
// Fragments that trouble a scanner or parser when dropped anywhere into the text.
const char* const kTokens[] = { "<", ">", "/>", "</", "<!--", "-->", "&", "&#", "&#x", "&amp;", "&lt;", "\"",
                                "'", "=", "<a>", "</a>", "<a/>", "<!DOCTYPE x>", "<![CDATA[", "]]>", "<?", "?>",
                                "\x80", "\xff" };

// Holds the single generator behind every random choice in the fuzz loop. It picks numbers and
// items, makes attribute texts, and applies one mutation at a time to an element tree or a byte
// string, returning a short label for the failure log.
class Mutator
{
public:
    explicit Mutator (unsigned seed) : rng (seed) {}

    // Uniform in 0..n-1; n must be at least 1, because a uniform_int_distribution whose maximum is
    // below its minimum is undefined.
    int below (int n) { return std::uniform_int_distribution<int> (0, n - 1) (rng); }
    // N comes from the array type, so adding an entry to a table needs no count to be updated.
    template <typename T, size_t N>
    const T& pick (const T (&items)[N]) { return items[below ((int) N)]; }

    juce::String nastyValue()
    {
        // A third of the time a whole number in -1000..1000, a third a real in -1e6..1e6 in the
        // String's own number format, and otherwise an entry of kNastyValues.
        switch (below (3))
        {
            case 0: return juce::String (std::uniform_int_distribution<int> (-1000, 1000) (rng));
            case 1: return juce::String (std::uniform_real_distribution<double> (-1e6, 1e6) (rng));
            default: return pick (kNastyValues);
        }
    }

    // One change to the element tree; the text stays well-formed. Returns what it did.
    std::string mutateTree (juce::XmlElement& root)
    {
        // The tree is flattened on each call, depth first. The list all includes the root; nonRoot
        // and parents grow in step, so index i names an element and its parent.
        std::vector<juce::XmlElement*> all, nonRoot;
        std::vector<juce::XmlElement*> parents; // parent of each in nonRoot
        collect (root, nullptr, all, nonRoot, parents);
        // e may be the root.
        auto* e = all[(size_t) below ((int) all.size())];
        // With only a root, only cases 0 and 1 are drawn, because cases 4 to 8 index nonRoot,
        // which would then be empty.
        const int k = nonRoot.empty() ? below (2) : below (9);
        switch (k)
        {
            case 0: // a nasty value for an attribute it has, or for one our states use
            {
                // Half the time, if e has attributes, one it already has is overwritten; otherwise
                // a name from kAttributeNames is used, which may add a new attribute.
                const bool own = e->getNumAttributes() > 0 && below (2) == 0;
                const juce::String name = own ? e->getAttributeName (below (e->getNumAttributes())) : pick (kAttributeNames);
                e->setAttribute (name, nastyValue());
                return "set " + name.toStdString();
            }
            case 1: // remove a format marker or a root property
            {
                const juce::String name = pick (kAttributeNames);
                // Always acts on the root, whichever element was drawn; the label is logged
                // whether or not the root held that name.
                root.removeAttribute (name);
                return "remove root " + name.toStdString();
            }
            case 2: // swap the values of two elements
            {
                // other may be e itself, and either may lack a value attribute; the swap then
                // writes an empty value in its place.
                auto* other = all[(size_t) below ((int) all.size())];
                const auto a = e->getStringAttribute ("value"), b = other->getStringAttribute ("value");
                e->setAttribute ("value", b);
                other->setAttribute ("value", a);
                return "swap values";
            }
            case 3: // delete an attribute
                // When e has no attribute this changes nothing, but it is still logged.
                if (e->getNumAttributes() > 0)
                    e->removeAttribute (e->getAttributeName (below (e->getNumAttributes())));
                return "delete attribute";
            case 4: // duplicate a child in place
            {
                const int i = below ((int) nonRoot.size());
                // The parent takes the new deep copy at any index from 0 to its child count, so
                // the copy can land before or after the original.
                parents[(size_t) i]->insertChildElement (new juce::XmlElement (*nonRoot[(size_t) i]),
                                                         below (parents[(size_t) i]->getNumChildElements() + 1));
                return "duplicate child";
            }
            case 5: // rename an element
            {
                auto* target = nonRoot[(size_t) below ((int) nonRoot.size())];
                target->setTagName (pick (kTagNames));
                return "rename";
            }
            case 6: // remove an element
            {
                const int i = below ((int) nonRoot.size());
                // true deletes the removed element; the collected pointers are not used after this
                // because the case returns at once.
                parents[(size_t) i]->removeChildElement (nonRoot[(size_t) i], true);
                return "remove child";
            }
            case 7: // copy an element somewhere else, perhaps inside itself
                // The deep copy is made before it is added, so copying an element into itself or
                // one of its descendants still gives a finite tree.
                e->addChildElement (new juce::XmlElement (*nonRoot[(size_t) below ((int) nonRoot.size())]));
                return "copy child";
            default: // wrap an element in another one
            {
                const int i = below ((int) nonRoot.size());
                auto* wrapper = new juce::XmlElement (juce::String (pick (kTagNames)));
                wrapper->addChildElement (new juce::XmlElement (*nonRoot[(size_t) i]));
                // The original's place under its parent now holds a wrapper with a copy of the
                // original inside.
                parents[(size_t) i]->replaceChildElement (nonRoot[(size_t) i], wrapper);
                return "wrap child";
            }
        }
    }

    // One change to raw bytes. Returns what it did.
    std::string mutateBytes (std::string& bytes)
    {
        // Positions run from 0 to size() inclusive, so insertions can go at the very end and a
        // truncation can keep every byte.
        const auto at = [this, &bytes] { return (size_t) below ((int) bytes.size() + 1); };
        switch (below (6))
        {
            case 0:
                // One to eight changes, each either one flipped bit or a whole new byte; an empty
                // string gets none.
                for (int n = 1 + below (8); --n >= 0 && ! bytes.empty();)
                {
                    auto& b = bytes[(size_t) below ((int) bytes.size())];
                    b = below (2) == 0 ? (char) (b ^ (1 << below (8))) : (char) below (256);
                }
                return "flip bytes";
            case 1:
                // at() may return size(), which leaves the text as it was; 0 empties it.
                bytes.resize (at());
                return "truncate";
            case 2:
            {
                // 1 to 16 random bytes, zero bytes and bytes above 127 included.
                std::string inserted ((size_t) (1 + below (16)), ' ');
                for (auto& c : inserted)
                    c = (char) below (256);
                bytes.insert (at(), inserted);
                return "insert bytes";
            }
            case 3:
            {
                const std::string token = pick (kTokens);
                bytes.insert (at(), token);
                return "insert " + token;
            }
            case 4:
            {
                // length is capped by what follows from, so substr stays inside the string.
                // Example: with 100 bytes, from 90 and a draw of 300, length is 10. The chunk goes
                // to a second, independent position.
                const size_t from = at(), length = std::min ((size_t) below (512), bytes.size() - from);
                bytes.insert (at(), bytes.substr (from, length));
                return "duplicate chunk";
            }
            default:
            {
                // Up to 255 bytes from from; when from equals size() nothing is erased.
                const size_t from = at(), length = std::min ((size_t) below (256), bytes.size() - from);
                bytes.erase (from, length);
                return "delete chunk";
            }
        }
    }

    // The only source of randomness, so every input follows from the seed.
    std::mt19937 rng;

private:
    // Depth first, parents before their children, visiting each element once; the root is added to
    // all only.
    static void collect (juce::XmlElement& e, juce::XmlElement* parent, std::vector<juce::XmlElement*>& all,
                         std::vector<juce::XmlElement*>& nonRoot, std::vector<juce::XmlElement*>& parents)
    {
        all.push_back (&e);
        if (parent != nullptr)
        {
            nonRoot.push_back (&e);
            parents.push_back (parent);
        }
        for (auto* child : e.getChildIterator())
            collect (*child, &e, all, nonRoot, parents);
    }
};

// Saved states of several programs, machines and overrides, and one in the older format.
std::vector<juce::MemoryBlock> realStates()
{
    // Each block comes from its own fresh processor: one with defaults, one with an edited
    // program, two set up on both machines, and a hand-built tree in the older format.
    std::vector<juce::MemoryBlock> states;
    {
        HalcyraProcessor p;
        states.push_back (saved (p));
    }
    {
        HalcyraProcessor p;
        p.setCurrentProgram (7);
        harness::setParam (p, "rtm", 8.395f);
        harness::setParam (p, "mix", 35.0f);
        states.push_back (saved (p));
    }
    {
        HalcyraProcessor p;
        p.setCurrentProgram (20);
        harness::setParam (p, "siz", 6.0f);
        p.setActiveMachine (1);
        p.setCurrentProgram (44); // an effects program
        // Set directly after the program load on machine B, so override 2 is the live one when the
        // state is saved.
        p.engineOverride = 2;
        states.push_back (saved (p));
    }
    {
        HalcyraProcessor p;
        p.setCurrentProgram (36);
        p.setActiveMachine (1);
        p.setCurrentProgram (12);
        // The algorithm is forced on B before the switch back to A, so it is saved in B's slot
        // while A's edited noise setting is live.
        p.setAlgorithm (3); // the twin delay forced
        p.setActiveMachine (0);
        harness::setParam (p, "noise", 1.0f);
        states.push_back (saved (p));
    }
    {
        // No modeVersion or charV2 on the root, so mode and character read as old values. Program
        // 174 lies beyond the program count, since a later test shows 60 already clamps, so it
        // takes the translation or clamping path.
        auto older = paramsTree ({ { "mode", 1 }, { "character", 2 }, { "rtm", 3.2 }, { "siz", 30.0 } });
        older.setProperty ("currentProgram", 174, nullptr);
        states.push_back (wrap (older));
    }
    return states;
}
} // namespace

TEST (StateFuzz, MutatedStatesAlwaysLeaveSaneSettings)
{
    // The seeds are built once, and each input starts from a copy of one of them, so mutations
    // never build up over iterations.
    const auto seeds = realStates();
    Mutator m (kSeed);
    // One processor, prepared once, serves all inputs, so anything a restore leaves behind shows
    // up in later checks, switches and renders.
    HalcyraProcessor p;
    harness::prepare (p, 48000.0, 512);
    // A separate generator for the render noise, so rendering does not shift the mutation
    // sequence.
    std::mt19937 audioRng (kSeed);
    int accepted = 0;

    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kInputs; ++i)
    {
        const auto& seed = seeds[(size_t) m.below ((int) seeds.size())];
        std::string log;
        juce::MemoryBlock input;
        // 0 to 3 mutate the tree (3 also mutates the written text), 4 to 6 mutate the unwrapped
        // text, and 7 to 9 mutate the whole wrapped block, header and length field included.
        const int kind = m.below (10);
        if (kind < 4)
        {
            // Changes to the element tree, written back as text; sometimes bytes changed after.
            auto xml = juce::AudioProcessor::getXmlFromBinary (seed.getData(), (int) seed.getSize());
            // Seeds come from the framework's own wrapping, so they must parse.
            ASSERT_NE (xml, nullptr);
            // One to four tree mutations, applied in turn to the same tree.
            for (int n = 1 + m.below (4); --n >= 0;)
                log += m.mutateTree (*xml) + ", ";
            if (kind == 3)
            {
                // Single-line text is what the framework's wrapping holds (StateBadInput checks
                // this), so wrapText rebuilds a valid frame around the changed bytes.
                auto text = xml->toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
                log += m.mutateBytes (text) + ", ";
                input = wrapText (text);
            }
            else
                input = wrap (*xml);
        }
        else
        {
            // Bytes changed in the text (wrapped again with its length) or in the wrapped block.
            const bool whole = kind >= 7;
            // whole copies the header, text and terminator as they are, so a mutation can corrupt
            // the magic number or length; otherwise only the text between them is taken and
            // wrapped again.
            std::string bytes = whole ? std::string (static_cast<const char*> (seed.getData()), seed.getSize())
                                      : xmlText (seed);
            // One to three byte mutations.
            for (int n = 1 + m.below (3); --n >= 0;)
                log += m.mutateBytes (bytes) + ", ";
            input = whole ? juce::MemoryBlock (bytes.data(), bytes.size()) : wrapText (bytes);
        }

        // The static parse only counts acceptances; the restore below runs on every input,
        // accepted or refused.
        if (HalcyraProcessor::parseState (input.getData(), (int) input.getSize()).isValid())
            ++accepted;
        restore (p, input);
        // An empty report means every bound held; the log names the mutations that made input i.
        ASSERT_EQ (insaneParts (p), "") << "input " << i << ": " << log;

        if (i % kSwitchEvery == kSwitchEvery - 1)
        {
            // Toggles between 0 and 1, bringing the slot the last restore filled live, where an
            // out-of-range stored value would surface.
            p.setActiveMachine (1 - p.activeMachine);
            ASSERT_EQ (insaneParts (p), "") << "machine switch after input " << i << ": " << log;
        }
        if (i % kRenderEvery == 0)
        {
            ASSERT_TRUE (rendersFinite (p, audioRng)) << "input " << i << ": " << log;
        }
    }
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    // Printed in the style of gtest's own output lines.
    std::printf ("[          ] %d mutated states, %d of them restored, in %.2f s\n", kInputs, accepted, seconds);

    // Most inputs must reach the restore proper, or the loop only exercises the refusal.
    EXPECT_GT (accepted, kInputs / 5);
    // And a real state still restores in full afterwards.
    restore (p, seeds[2]);
    // seeds[2] was saved on machine B with program 44 and override 2, so a full restore must bring
    // all three back, whatever the fuzzing left in the processor.
    EXPECT_EQ (p.getCurrentProgram(), 44);
    EXPECT_EQ (p.activeMachine, 1);
    EXPECT_EQ (p.engineOverride, 2);
    EXPECT_TRUE (rendersFinite (p, audioRng));
}
