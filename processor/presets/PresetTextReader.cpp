/*
 * Parses the preset JSON in one pass, sending each event one of three ways: into a captured value,
 * past an ignored container, or through the known levels. Handler keeps the open levels on a stack
 * and fills the product, section and presets being read, handing each on when its container
 * closes. Presets are converted as soon as they are complete, while the favourite waits for the
 * end. The caller's lists are touched only by finish, after the parse has succeeded, so a syntax
 * error in the last character still leaves them as they were.
 */
#include "PresetTextReader.h"

#include "PresetEntries.h"

#include <ProductConstants.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

using nlohmann::json;

namespace
{
// Builds one JSON value from the parser's events, as the parser's own
// document builder does (a later duplicate member replaces an earlier one).
class ValueBuilder
{
public:
    void start()
    {
        // The last result may have been moved out, so a capture begins from null with no open
        // containers.
        mValue = json();
        mStack.clear();
    }
    // Each returns true when the value is complete after the event.
    bool value(json v)
    {
        if (mStack.empty())
        {
            mValue = std::move(v);
            return true;
        }
        place(std::move(v));
        return false;
    }
    void open(json container)
    {
        // An outermost container becomes the value itself; a nested one goes into its parent, and
        // the stack takes its address there.
        mStack.push_back(mStack.empty() ? &(mValue = std::move(container)) : place(std::move(container)));
    }
    void key(std::string& k) { mKey = std::move(k); }
    bool close()
    {
        mStack.pop_back();
        return mStack.empty();
    }
    json& result() { return mValue; }

private:
    // The stack's pointers stay valid although push_back may move an array's elements: a value is
    // added only to the innermost open container, and a child that was on the stack has been
    // popped by then.
    json* place(json v)
    {
        json& parent = *mStack.back();
        if (parent.is_array())
        {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        // The key is used up before another key event can replace it, so one mKey serves at any
        // depth. Assigning to the slot gives {"a":1,"a":2} the value 2.
        json& slot = parent[mKey];
        slot = std::move(v);
        return &slot;
    }

    json mValue;
    std::vector<json*> mStack;
    std::string mKey;
};

// One reading of a section's "presets" (a section may hold the member twice;
// the last counts).
struct PresetsRead
{
    // Null counts as no presets; another value that is not an array becomes a fault when the
    // section closes.
    bool isNull = false, notArray = false;
    size_t position = 0; // elements met so far
    std::vector<PresetRecord> records;
    std::string fault; // empty while the elements read
    PresetFileStatus notes;
};

struct SectionRead
{
    size_t position = 0; // in its "sections"
    juce::String title;
    std::optional<PresetsRead> presets;
};

struct SectionDone
{
    juce::String title;
    std::vector<PresetRecord> records;
};

// One reading of the product member's "sections".
struct SectionsRead
{
    bool isNull = false, notArray = false;
    size_t position = 0;
    std::vector<SectionDone> done; // in file order, each with a preset at least
    std::string fault;             // the fault that ended the reading; nothing after it counts
    PresetFileStatus notes;
};

// One reading of the product member (or of the legacy member).
struct ProductRead
{
    bool isNull = false, notObject = false;
    std::optional<json> favourite;
    std::optional<SectionsRead> sections;
};

// Events are tested in a fixed order: capture first, then skip, then level. The start and end of a
// container must take the same route, or the level stack would no longer match the text.
class Handler final : public nlohmann::json_sax<json>
{
public:
    Handler(int kind, BusChannels buses) : mKind(kind), mBuses(buses) {}

    bool null() override { return scalar(nullptr); }
    bool boolean(bool v) override { return scalar(v); }
    bool number_integer(number_integer_t v) override { return scalar(v); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(v); }
    bool number_float(number_float_t v, const string_t&) override { return scalar(v); }
    bool string(string_t& v) override { return scalar(std::move(v)); }
    bool binary(binary_t&) override { return true; } // JSON text has none

    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    // Outside a capture or a skip the innermost container is an object with a Level of its own, so
    // back() exists.
    bool key(string_t& k) override
    {
        if (mCapture != Capture::none)
            mBuilder.key(k);
        else if (mSkipDepth == 0)
            mLevels.back().key = std::move(k);
        return true;
    }

    // Returning false ends the parse and makes sax_parse return false.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override
    {
        mErrorPosition = position;
        return false;
    }

    // After a parse that succeeded: the lists the text holds, appended.
    PresetTextReading finish(PresetLists& lists);

    size_t errorPosition() const { return mErrorPosition; }

private:
    // What the next value or container is, from where the parser stands.
    enum class Slot
    {
        ignored,
        root,
        product,
        favourite,
        sections,
        section,
        title,
        presets,
        preset,
    };
    // The containers that get a Level. A favourite or preset goes to the builder instead, and
    // other containers are skipped by depth.
    enum class Node
    {
        root,
        product,
        sections,
        section,
        presets,
    };
    enum class Capture
    {
        none,
        favourite,
        preset,
    };
    // legacy is set when a product opens and tells close whether mCurrent or mLegacy takes it.
    struct Level
    {
        Node node;
        std::string key; // the member whose value comes next, in an object
        bool legacy = false;
    };

    // Member names count only at their own level: "presets" beside "sections" is ignored. After a
    // fault the rest of that array is ignored too, so the first fault stands and a later element
    // cannot overwrite it.
    Slot nextSlot()
    {
        if (mLevels.empty())
            return Slot::root;
        const Level& level = mLevels.back();
        switch (level.node)
        {
        case Node::root:
            return level.key == kPluginCode || level.key == kLegacyProductKey ? Slot::product : Slot::ignored;
        case Node::product:
            return level.key == "favorite" ? Slot::favourite : level.key == "sections" ? Slot::sections : Slot::ignored;
        case Node::sections: return mSections.fault.empty() ? Slot::section : Slot::ignored;
        case Node::section:
            return level.key == "section" ? Slot::title : level.key == "presets" ? Slot::presets : Slot::ignored;
        case Node::presets: return mPresets.fault.empty() ? Slot::preset : Slot::ignored;
        }
        return Slot::ignored;
    }

    // Returns true even after a shape fault, so the parse runs to the end: a syntax error further
    // on must still discard everything, and a later duplicate member may replace the faulty one.
    bool scalar(json v)
    {
        if (mCapture != Capture::none)
        {
            if (mBuilder.value(std::move(v)))
                finishCapture();
            return true;
        }
        if (mSkipDepth > 0)
            return true;
        switch (nextSlot())
        {
        case Slot::root: mRootIsNull = v.is_null(); break;
        case Slot::product:
        {
            ProductRead product;
            product.isNull = v.is_null();
            product.notObject = !product.isNull;
            keepProduct(std::move(product), mLevels.back().key == kLegacyProductKey);
            break;
        }
        case Slot::favourite: mProduct.favourite = std::move(v); break;
        case Slot::sections:
        {
            SectionsRead sections;
            sections.isNull = v.is_null();
            sections.notArray = !sections.isNull;
            mProduct.sections = std::move(sections);
            break;
        }
        // Null is passed over but keeps its number: in [null, 5] the fault is placed at section 2.
        case Slot::section:
            ++mSections.position;
            if (!v.is_null())
                mSections.fault = sectionPlace(mSections.position) + " is not an object";
            break;
        // A title of another type counts as empty, not as a fault, and still replaces an earlier
        // one.
        case Slot::title: mSection.title = v.is_string() ? textOf(v) : juce::String(); break;
        case Slot::presets:
        {
            // A later null clears an earlier reading, its fault included, and the section is then
            // left out.
            PresetsRead presets;
            presets.isNull = v.is_null();
            presets.notArray = !presets.isNull;
            mSection.presets = std::move(presets);
            break;
        }
        case Slot::preset:
            ++mPresets.position;
            readPreset(v);
            break;
        case Slot::ignored: break;
        }
        return true;
    }

    bool open(bool object)
    {
        if (mCapture != Capture::none)
        {
            mBuilder.open(object ? json::object() : json::array());
            return true;
        }
        // The depth finds the matching end: an ignored [[1],[2]] takes it through 1, 2, 1, 2, 1
        // and 0.
        if (mSkipDepth > 0)
        {
            ++mSkipDepth;
            return true;
        }
        const Slot slot = nextSlot();
        switch (slot)
        {
        // An array as root is skipped whole and leaves mRootIsObject false, which finish reports.
        case Slot::root:
            mRootIsObject = object;
            if (object)
                mLevels.push_back({Node::root, {}});
            else
                mSkipDepth = 1;
            return true;
        case Slot::product:
        {
            const bool legacy = mLevels.back().key == kLegacyProductKey;
            if (object)
            {
                // Starts empty so that a second product member takes nothing over from the first,
                // not even a favourite it lacks itself.
                mProduct = ProductRead{};
                mLevels.push_back({Node::product, {}, legacy});
                return true;
            }
            ProductRead product;
            product.notObject = true;
            keepProduct(std::move(product), legacy);
            break;
        }
        case Slot::favourite:
            mCapture = Capture::favourite;
            mBuilder.start();
            mBuilder.open(object ? json::object() : json::array());
            return true;
        case Slot::sections:
            // Clears the position, finished sections and fault of an earlier "sections", so
            // counting starts again at 1.
            mSections = SectionsRead{};
            if (!object)
            {
                mLevels.push_back({Node::sections, {}});
                return true;
            }
            mSections.notArray = true;
            mProduct.sections = std::move(mSections);
            break;
        case Slot::section:
            ++mSections.position;
            if (object)
            {
                mSection = SectionRead{};
                mSection.position = mSections.position;
                mLevels.push_back({Node::section, {}});
                return true;
            }
            mSections.fault = sectionPlace(mSections.position) + " is not an object";
            break;
        case Slot::title: mSection.title = {}; break;
        case Slot::presets:
            mPresets = PresetsRead{};
            if (!object)
            {
                mLevels.push_back({Node::presets, {}});
                return true;
            }
            mPresets.notArray = true;
            mSection.presets = std::move(mPresets);
            break;
        case Slot::preset:
            // Counted before the capture, since readPreset uses the position once the value is
            // complete.
            ++mPresets.position;
            mCapture = Capture::preset;
            mBuilder.start();
            mBuilder.open(object ? json::object() : json::array());
            return true;
        case Slot::ignored: break;
        }
        // The cases that break have recorded what they need. The container just opened is the
        // first to skip, and its own end brings the depth back to 0.
        mSkipDepth = 1;
        return true;
    }

    bool close()
    {
        if (mCapture != Capture::none)
        {
            if (mBuilder.close())
                finishCapture();
            return true;
        }
        if (mSkipDepth > 0)
        {
            --mSkipDepth;
            return true;
        }
        const Level level = std::move(mLevels.back());
        mLevels.pop_back();
        switch (level.node)
        {
        case Node::root: break;
        case Node::product: keepProduct(std::move(mProduct), level.legacy); break;
        case Node::sections: mProduct.sections = std::move(mSections); break;
        case Node::section: finishSection(); break;
        // A fault in the presets is only carried along here: another "presets" member may still
        // replace it before the section closes.
        case Node::presets: mSection.presets = std::move(mPresets); break;
        }
        return true;
    }

    // A preset is converted at once, so the builder is free for the next. The favourite is kept
    // unread: a later one may replace it, and then a fault in the earlier one must not count.
    void finishCapture()
    {
        const Capture capture = std::exchange(mCapture, Capture::none);
        if (capture == Capture::favourite)
            mProduct.favourite = std::move(mBuilder.result());
        else
            readPreset(mBuilder.result());
    }

    // An entry that yields no record is passed over but keeps its number. A PresetEntryError sets
    // the fault, after which nextSlot ignores the remaining elements.
    void readPreset(const json& element)
    {
        try
        {
            if (auto record = readPresetEntry(element, presetPlace(mSection.position, mPresets.position), mKind, mBuses,
                                              mPresets.notes))
                mPresets.records.push_back(std::move(*record));
        }
        catch (const PresetEntryError& e)
        {
            mPresets.fault = e.what();
        }
    }

    // A section is kept when its last "presets" read whole and kept a preset;
    // one that could not be read ends the reading of the sections.
    void finishSection()
    {
        // Decided at the section's end because title and presets may come in either order. Missing
        // or null presets leave the section out without a fault.
        if (!mSections.fault.empty() || !mSection.presets || mSection.presets->isNull)
            return;
        // With a fault in preset 2 of section 3, sections 1 and 2 stay in done while section 3
        // adds nothing, not even its preset 1.
        PresetsRead& presets = *mSection.presets;
        if (presets.notArray)
            mSections.fault = sectionPlace(mSection.position) + ": \"presets\" is not an array";
        else if (!presets.fault.empty())
            mSections.fault = presets.fault;
        else if (!presets.records.empty())
        {
            // Merged only for a section that is kept, so values left out of unlisted presets are
            // not counted.
            addValuesLeftOut(mSections.notes, presets.notes);
            mSections.done.push_back({mSection.title, std::move(presets.records)});
        }
    }

    void keepProduct(ProductRead product, bool legacy) { (legacy ? mLegacy : mCurrent) = std::move(product); }

    static juce::String textOf(const json& v)
    {
        // get_ref throws unless v holds a string, so callers check is_string first.
        const std::string& text = v.get_ref<const std::string&>();
        return juce::String::fromUTF8(text.data(), int(text.size()));
    }

    const int mKind;
    const BusChannels mBuses;
    std::vector<Level> mLevels;
    size_t mSkipDepth = 0;
    Capture mCapture = Capture::none;
    ValueBuilder mBuilder;
    // The members being read; members nest, so one of each at a time.
    ProductRead mProduct;
    SectionsRead mSections;
    SectionRead mSection;
    PresetsRead mPresets;
    // What the parse found: the root's kind, the last product and legacy members.
    bool mRootIsNull = false, mRootIsObject = false;
    std::optional<ProductRead> mCurrent, mLegacy;
    size_t mErrorPosition = 0;
};

PresetFileStatus fault(PresetFileProblem problem, std::string detail)
{
    PresetFileStatus status;
    status.problem = problem;
    status.detail = std::move(detail);
    return status;
}

PresetTextReading Handler::finish(PresetLists& lists)
{
    PresetTextReading reading;
    // A null root reads like an empty file: readable, with nothing listed.
    if (mRootIsNull || (!mRootIsObject))
    {
        if (!mRootIsNull)
            reading.status = fault(PresetFileProblem::wrongShape, "the file is not a JSON object");
        return reading;
    }
    reading.legacyOnly = !mCurrent && mLegacy;
    // A current member wins even when it is null or of the wrong type; the legacy one is used only
    // when the current key was not met.
    std::optional<ProductRead>& product = mCurrent ? mCurrent : mLegacy;
    if (!product || product->isNull)
        return reading;
    if (product->notObject)
    {
        reading.status = fault(PresetFileProblem::wrongShape, "the member \"" + kPluginCode + "\" is not an object");
        return reading;
    }
    // Read before the sections, so a faulty favourite returns with none of them listed.
    if (product->favourite)
    {
        try
        {
            if (const auto favourite = readFavouriteEntry(*product->favourite))
                lists.favourites.push_back(*favourite);
        }
        catch (const PresetEntryError& e)
        {
            reading.status = fault(PresetFileProblem::wrongShape, e.what());
            return reading;
        }
    }
    if (!product->sections || product->sections->isNull)
        return reading;
    SectionsRead& sections = *product->sections;
    if (sections.notArray)
    {
        reading.status = fault(PresetFileProblem::wrongShape, "\"sections\" is not an array");
        return reading;
    }
    // Runs before the fault is looked at: finished sections are listed even when the status turns
    // out unreadable.
    for (SectionDone& done : sections.done)
        appendSection(lists, done.title, mKind, done.records);
    // An unreadable file tells its fault alone.
    if (!sections.fault.empty())
        reading.status = fault(PresetFileProblem::wrongShape, sections.fault);
    else
        addValuesLeftOut(reading.status, sections.notes);
    return reading;
}

// "line 3, column 7" of the character at the parser's position (counted from 1).
std::string placeInText(const std::string& text, size_t position)
{
    const size_t end = std::min(position > 0 ? position - 1 : 0, text.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < end; ++i)
        if (text[i] == '\n')
        {
            ++line;
            lineStart = i + 1;
        }
    // Columns count bytes, so a two-byte UTF-8 character advances them by 2.
    return "line " + std::to_string(line) + ", column " + std::to_string(end - lineStart + 1);
}
} // namespace

PresetTextReading readPresetText(const std::string& text, int kind, BusChannels buses, PresetLists& lists)
{
    // Empty text is not valid JSON and would fail the parse, so it returns early as readable.
    if (text.empty())
        return {};
    Handler handler(kind, buses);
    // The true rejects text after the root value; the false makes comments an error. Only
    // parse_error returns false, so a failure here is one of syntax and errorPosition has been
    // set.
    if (!json::sax_parse(text, &handler, json::input_format_t::json, true, false))
    {
        PresetTextReading reading;
        reading.status = fault(PresetFileProblem::notJson, placeInText(text, handler.errorPosition()));
        return reading;
    }
    return handler.finish(lists);
}
