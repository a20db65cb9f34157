/*
 * Makes one preset change either on the file's text or on the parsed JSON. For the text, split
 * hands the read records out to one Group per layout section, TextChange alters those groups and
 * notes the matching splices, join rebuilds the lists, and spliced builds the new text. Splice
 * offsets refer to the text before the change, so nothing may alter it until spliced has run. For
 * the document, the change is made in place in the JSON tree. Both ways build presets through
 * newPreset and changeMembers, so a member added there reaches both.
 */
#include "PresetFileChange.h"

#include "PresetEntries.h"

#include <ProductConstants.h>

#include <algorithm>
#include <utility>

using nlohmann::json;

namespace
{
using Result = PresetFileChangeResult;
using Kind = PresetFileChange::Kind;

// ---- The parsed document ----

// Presets without an identifier never match, so the empty one names none.
bool hasUuid(const json& preset, const std::string& uuid)
{
    if (uuid.empty() || !preset.is_object())
        return false;
    const auto id = preset.find("uuid");
    return id != preset.end() && *id == uuid;
}

// Every "presets" array of the product member's sections, when the root has them.
template <typename Visit>
void forEachPresetArray(json& root, Visit&& visit)
{
    // Each member is tested with contains before operator[] reads it, because operator[] on a
    // non-const object would add a missing member as null and so change the document.
    if (!root.is_object() || !root.contains(kPluginCode))
        return;
    json& product = root[kPluginCode];
    if (!product.is_object() || !product.contains("sections") || !product["sections"].is_array())
        return;
    for (json& section : product["sections"])
        if (section.is_object() && section.contains("presets") && section["presets"].is_array())
            visit(section["presets"]);
}

json* findPreset(json& root, const std::string& uuid)
{
    if (!root.is_object() || !root.contains(kPluginCode) || !root[kPluginCode].is_object()
        || !root[kPluginCode].contains("sections"))
        return nullptr;
    return findPresetByUuid(root[kPluginCode]["sections"], uuid);
}

// The first preset of the first section named name, where save would put its preset.
const json* firstSectionPresetNamed(const json& root, const std::string& name)
{
    if (!root.is_object() || !root.contains(kPluginCode) || !root[kPluginCode].is_object())
        return nullptr;
    const json& product = root[kPluginCode];
    if (!product.contains("sections") || !product["sections"].is_array() || product["sections"].empty())
        return nullptr;
    const json& first = product["sections"][0];
    if (!first.is_object() || !first.contains("presets") || !first["presets"].is_array())
        return nullptr;
    for (const json& preset : first["presets"])
        if (preset.is_object() && preset.contains("name") && preset["name"] == name)
            return &preset;
    return nullptr;
}

juce::String uuidOf(const json& preset)
{
    const auto id = preset.find("uuid");
    if (id == preset.end() || !id->is_string())
        return {};
    const std::string& text = id->get_ref<const std::string&>();
    return juce::String::fromUTF8(text.data(), int(text.size()));
}

// Builds a complete preset from the change alone, so with replace nothing of the old preset
// survives, not even members this code does not know.
json newPreset(const PresetFileChange& change)
{
    return makePresetObject(change.name, change.note, change.url, change.identifier, change.values);
}

// What update and rename change in a preset of the file; the rest stays.
void changeMembers(json& preset, const PresetFileChange& change)
{
    // Takes only update and rename: whatever is not update is treated as rename, so the callers
    // handle replace before they come here. operator[] adds a member the preset lacked.
    if (change.kind == Kind::update)
    {
        preset["url"] = change.url.toStdString();
        preset["values"] = makePresetValues(change.values);
    }
    else
    {
        preset["name"] = change.name.toStdString();
        preset["note"] = change.note.toStdString();
    }
}

// ---- The text ----

// Where the product's own writer puts a preset and its lines: CRLF line ends,
// four spaces a level, a preset five levels down.
constexpr size_t presetIndent = 20, presetsCloseIndent = 16, productMemberIndent = 8;

std::string lineBreak(size_t indent) { return "\r\n" + std::string(indent, ' '); }

// A preset object as the writer of the whole file sets it in its array.
std::string presetText(const json& preset)
{
    // dump escapes line breaks inside strings, so each line feed in flat belongs to the layout and
    // can be swapped for CRLF and 20 spaces: a member that dump indents by 4 lands at 24. The
    // first line gets no indent; the caller supplies it. Text that is not valid UTF-8 makes the
    // strict handler throw.
    const std::string flat = preset.dump(4, ' ', false, json::error_handler_t::strict);
    const std::string nextLine = lineBreak(presetIndent);
    std::string text;
    text.reserve(flat.size() + flat.size() / 2);
    for (const char c : flat)
    {
        if (c == '\n')
            text += nextLine;
        else
            text += c;
    }
    return text;
}

PresetRecord recordOf(const json& preset)
{
    PresetFileStatus notes;
    // A preset the change made reads whole: it has no channel filter.
    return *readPresetEntry(preset, {}, kUserPresetKind, {}, notes);
}

// One replacement of a stretch of the text.
struct Splice
{
    size_t begin, end;
    std::string text;
};

// Joins the untouched stretches and the replacements in one forward pass, hence the sort. With
// "abcdef" and the splice {2, 4, "X"} the size is 6 - 2 + 1 = 5 and the result "abXef". The
// splices must not overlap, or s.begin - at would wrap below zero.
std::string spliced(const std::string& text, std::vector<Splice>& splices)
{
    std::sort(splices.begin(), splices.end(), [](const Splice& a, const Splice& b) { return a.begin < b.begin; });
    size_t size = text.size();
    for (const Splice& s : splices)
        size = size - (s.end - s.begin) + s.text.size();
    std::string out;
    out.reserve(size);
    size_t at = 0;
    for (const Splice& s : splices)
    {
        out.append(text, at, s.begin - at);
        out += s.text;
        at = s.end;
    }
    out.append(text, at, std::string::npos);
    return out;
}

// A section of the file with the records it lists, one per preset element.
struct Group
{
    // records[e] belongs to elements[e] of the layout section at the same index. The title stays
    // empty for a section without presets, because the lists hold no entry for one.
    juce::String title;
    std::vector<PresetRecord> records;
};

// Hands each layout section the records lists holds for it (every preset
// listed, sections with presets in file order); false when they do not match.
bool split(const PresetFileLayout& layout, PresetLists& lists, std::vector<Group>& groups)
{
    // Every count is checked before any record is moved, so a false answer leaves lists whole for
    // another use. Element counts 2, 0, 3 match lists with two sections of 2 and 3 presets: the
    // empty section uses up no list entry.
    size_t listed = 0;
    for (const PresetFileLayout::Section& section : layout.sections)
        if (!section.elements.empty()
            && (listed >= lists.sections.size()
                || size_t(lists.sections[listed++].presetCount) != section.elements.size()))
            return false;
    if (listed != lists.sections.size())
        return false;

    size_t next = 0;
    for (const PresetFileLayout::Section& section : layout.sections)
    {
        // An empty section gets a group as well, which keeps group and layout indexes equal; next
        // counts list sections separately for that reason.
        Group& group = groups.emplace_back();
        if (section.elements.empty())
            continue;
        const PresetSection& from = lists.sections[next++];
        group.title = from.title;
        group.records.assign(std::make_move_iterator(lists.presets.begin() + from.firstPreset),
                             std::make_move_iterator(lists.presets.begin() + from.endPreset));
    }
    return true;
}

// Rebuilds presets and sections from the groups and leaves favourites as they are, so a new
// favourite survives. A section emptied by remove gets no entry, just as readSections lists none
// for it.
void join(std::vector<Group>& groups, PresetLists& lists)
{
    lists.sections.clear();
    lists.presets.clear();
    for (Group& group : groups)
        if (!group.records.empty())
            appendSection(lists, group.title, kUserPresetKind, group.records);
}

// A section's title as the reader takes it: its text when it is a string.
juce::String titleOf(const std::string& text, const PresetFileLayout::Section& section)
{
    if (!section.title)
        return {};
    const json title = json::parse(text.begin() + std::ptrdiff_t(section.title->begin),
                                   text.begin() + std::ptrdiff_t(section.title->end));
    if (!title.is_string())
        return {};
    const std::string& value = title.get_ref<const std::string&>();
    return juce::String::fromUTF8(value.data(), int(value.size()));
}

// The array of a section with the elements at these positions, in this order.
std::string presetsArrayText(const std::string& text, const PresetFileLayout::Section& section,
                             const std::vector<size_t>& order)
{
    if (order.empty())
        return "[]";
    const std::string nextLine = lineBreak(presetIndent), closing = lineBreak(presetsCloseIndent) + "]";
    // Sized once: a section of a large library is most of its file.
    size_t size = 1 + closing.size();
    for (const size_t position : order)
        size += 1 + nextLine.size() + section.elements[position].end - section.elements[position].begin;
    std::string out;
    out.reserve(size);
    out += '[';
    for (size_t i = 0; i < order.size(); ++i)
    {
        const TextSpan& element = section.elements[order[i]];
        if (i > 0)
            out += ',';
        out += nextLine;
        out.append(text, element.begin, element.end - element.begin);
    }
    return out += closing;
}

// Each kind of change alters the groups or the favourites and notes splices of the same effect, so
// that the lists rebuilt afterwards agree with the new text. It keeps references only, so the
// text, layout, groups and lists must outlive it. One object serves one change, as the layout's
// spans may no longer fit the records afterwards.
class TextChange
{
public:
    TextChange(const std::string& text, const PresetFileLayout& layout, std::vector<Group>& groups, PresetLists& lists)
        : mText(text), mLayout(layout), mGroups(groups), mLists(lists)
    {
    }

    Result make(const PresetFileChange& change, const KnownPreset& known)
    {
        switch (change.kind)
        {
        case Kind::save: return save(change, known);
        case Kind::replace:
        case Kind::update:
        case Kind::rename: return replace(change);
        case Kind::remove: return remove(change.identifier);
        case Kind::move: return move(change.identifier, change.position);
        case Kind::favourite: return favourite(change);
        }
        return Result::unchanged;
    }

    std::vector<Splice> splices;

private:
    struct Place
    {
        size_t section, element;
    };

    // Presets without an identifier never match, so the empty one names none.
    static bool names(const PresetRecord& record, const juce::String& identifier)
    {
        return identifier.isNotEmpty() && record.uuid == identifier;
    }

    // Gives the first match in file order, the one findPresetByUuid takes too, so a duplicated
    // identifier leads both ways to the same preset.
    std::optional<Place> find(const juce::String& identifier) const
    {
        for (size_t s = 0; s < mGroups.size(); ++s)
            for (size_t e = 0; e < mGroups[s].records.size(); ++e)
                if (names(mGroups[s].records[e], identifier))
                    return Place{s, e};
        return std::nullopt;
    }

    void put(Place at, const json& preset)
    {
        const TextSpan& span = mLayout.sections[at.section].elements[at.element];
        splices.push_back({span.begin, span.end, presetText(preset)});
        mGroups[at.section].records[at.element] = recordOf(preset);
    }

    Result save(const PresetFileChange& change, const KnownPreset& known)
    {
        const json preset = newPreset(change);
        Group& first = mGroups.front();
        for (size_t e = 0; e < first.records.size(); ++e)
        {
            if (first.records[e].name != change.name)
                continue;
            // The question is about the identifier the file holds now, not the one being saved: a
            // preset the caller has in its list may be replaced, another may not.
            if (!known(first.records[e].uuid))
                return Result::nameTaken;
            put({0, e}, preset);
            return Result::made;
        }
        const PresetFileLayout::Section& section = mLayout.sections.front();
        const std::string element = presetText(preset);
        // With no element to follow, the whole array, brackets included, is replaced: "[]" becomes
        // the opening bracket, the preset at 20 spaces and the closing bracket at 16.
        if (section.elements.empty())
        {
            splices.push_back({section.presets->begin, section.presets->end,
                               "[" + lineBreak(presetIndent) + element + lineBreak(presetsCloseIndent) + "]"});
            // split found no title for an empty section, and join would list the preset under an
            // empty one, so it is read from the text here.
            first.title = titleOf(mText, section);
        }
        else
        {
            const size_t end = section.elements.back().end;
            splices.push_back({end, end, "," + lineBreak(presetIndent) + element});
        }
        first.records.push_back(recordOf(preset));
        return Result::made;
    }

    Result replace(const PresetFileChange& change)
    {
        const auto at = find(change.identifier);
        if (!at)
            return Result::gone;
        if (change.kind == Kind::replace)
        {
            put(*at, newPreset(change));
            return Result::made;
        }
        const TextSpan& span = mLayout.sections[at->section].elements[at->element];
        // Only this element is parsed. Its other members keep their values, but the element as a
        // whole is written again in the writer's layout.
        json preset = json::parse(mText.begin() + std::ptrdiff_t(span.begin), mText.begin() + std::ptrdiff_t(span.end));
        changeMembers(preset, change);
        put(*at, preset);
        return Result::made;
    }

    Result remove(const juce::String& identifier)
    {
        bool removed = false;
        for (size_t s = 0; s < mGroups.size(); ++s)
        {
            std::vector<PresetRecord>& records = mGroups[s].records;
            const PresetFileLayout::Section& section = mLayout.sections[s];
            const std::vector<TextSpan>& elements = section.elements;
            // Each run of presets goes with the separator after it, or at the
            // end of the array with the one before it; the rest of a large
            // section is not copied twice.
            for (size_t first = 0; first < records.size();)
            {
                if (!names(records[first], identifier))
                {
                    ++first;
                    continue;
                }
                size_t last = first;
                while (last + 1 < records.size() && names(records[last + 1], identifier))
                    ++last;
                // With A, X, X, B the cut runs from the first X to B and leaves A, B. With A, X it
                // runs from the end of A to the end of X and takes the comma along. When the array
                // holds nothing but matches, "[]" replaces it.
                if (last + 1 < records.size())
                    splices.push_back({elements[first].begin, elements[last + 1].begin, {}});
                else if (first > 0)
                    splices.push_back({elements[first - 1].end, elements[last].end, {}});
                else
                    splices.push_back({section.presets->begin, section.presets->end, "[]"});
                removed = true;
                first = last + 1;
            }
            // Erased only after the loop, which needs records and elements at equal indexes.
            records.erase(std::remove_if(records.begin(), records.end(),
                                         [&](const PresetRecord& r) { return names(r, identifier); }),
                          records.end());
        }
        return removed ? Result::made : Result::unchanged;
    }

    Result move(const juce::String& identifier, unsigned position)
    {
        bool found = false, moved = false;
        for (size_t s = 0; s < mGroups.size(); ++s)
        {
            std::vector<PresetRecord>& records = mGroups[s].records;
            const auto it = std::find_if(records.begin(), records.end(),
                                         [&](const PresetRecord& r) { return names(r, identifier); });
            if (it == records.end())
                continue;
            found = true;
            const size_t from = size_t(it - records.begin());
            const size_t to = std::min<size_t>(position, records.size() - 1);
            if (from == to)
                continue;
            // order lists old positions in their new sequence. Moving 0 to 2 among four gives 0 1
            // 2 3, then 1 2 3, then 1 2 0 3: to counts in the array without the moved element,
            // which is also its final index.
            std::vector<size_t> order(records.size());
            for (size_t e = 0; e < order.size(); ++e)
                order[e] = e;
            order.erase(order.begin() + std::ptrdiff_t(from));
            order.insert(order.begin() + std::ptrdiff_t(to), from);
            PresetRecord record = std::move(records[from]);
            records.erase(records.begin() + std::ptrdiff_t(from));
            records.insert(records.begin() + std::ptrdiff_t(to), std::move(record));
            const PresetFileLayout::Section& section = mLayout.sections[s];
            splices.push_back({section.presets->begin, section.presets->end, presetsArrayText(mText, section, order)});
            moved = true;
        }
        return !found ? Result::gone : moved ? Result::made : Result::unchanged;
    }

    Result favourite(const PresetFileChange& change)
    {
        if (!change.factoryPreset && !find(change.identifier))
            return Result::gone;
        const std::string value =
            json(change.identifier.toStdString()).dump(-1, ' ', false, json::error_handler_t::strict);
        const auto& members = mLayout.productMembers;
        if (mLayout.favourite)
        {
            const TextSpan& span = members[*mLayout.favourite].value;
            splices.push_back({span.begin, span.end, value});
        }
        else
        {
            // Where the whole-file writer, which orders members by key, puts
            // it: before the first later key, "sections" at the latest.
            const auto later = std::find_if(members.begin(), members.end(),
                                            [](const PresetFileLayout::Member& m) { return m.key > "favorite"; });
            // Placed before "sections", the new member takes over the indent in front of that key,
            // and the break added behind the comma gives the old key 8 spaces again. later must
            // point to a member, so the layout has to list one whose key sorts after "favorite".
            splices.push_back({later->keySpan.begin, later->keySpan.begin,
                               "\"favorite\": " + value + "," + lineBreak(productMemberIndent)});
        }
        // Any earlier entries are dropped, as the product member holds a single favourite; join
        // leaves this list alone.
        mLists.favourites = {change.identifier};
        return Result::made;
    }

    const std::string& mText;
    const PresetFileLayout& mLayout;
    std::vector<Group>& mGroups;
    PresetLists& mLists;
};
} // namespace

std::optional<PresetFileChangeResult> changePresetText(std::string& text, const PresetFileLayout& layout,
                                                       PresetLists& lists, const PresetFileChange& change,
                                                       const KnownPreset& known)
{
    std::vector<Group> groups;
    // Nothing has been altered at this point, so the caller can still turn to the document.
    if (!split(layout, lists, groups))
        return std::nullopt;
    TextChange edit(text, layout, groups, lists);
    const Result result = edit.make(change, known);
    // Needed for every result, not only made: split has moved the records out of lists, and this
    // puts them back.
    join(groups, lists);
    if (result == Result::made)
        text = spliced(text, edit.splices);
    return result;
}

PresetFileChangeResult changePresetDocument(json& root, const PresetFileChange& change, const KnownPreset& known)
{
    const std::string uuid = change.identifier.toStdString();
    switch (change.kind)
    {
    case Kind::save:
        if (const json* clash = firstSectionPresetNamed(root, change.name.toStdString()))
            if (!known(uuidOf(*clash)))
                return Result::nameTaken;
        // The empty match identifier makes putPresetIntoUserRoot skip its search by identifier and
        // go by name in the first section only.
        putPresetIntoUserRoot(root, newPreset(change), {});
        return Result::made;
    case Kind::replace:
    case Kind::update:
    case Kind::rename:
    {
        json* preset = findPreset(root, uuid);
        if (preset == nullptr)
            return Result::gone;
        if (change.kind == Kind::replace)
            *preset = newPreset(change);
        else
            changeMembers(*preset, change);
        return Result::made;
    }
    case Kind::remove:
        forEachPresetArray(root, [&](json& list) {
            list.erase(std::remove_if(list.begin(), list.end(), [&](const json& p) { return hasUuid(p, uuid); }),
                       list.end());
        });
        return Result::made;
    case Kind::move:
    {
        bool found = false;
        forEachPresetArray(root, [&](json& list) {
            const auto it = std::find_if(list.begin(), list.end(), [&](const json& p) { return hasUuid(p, uuid); });
            if (it == list.end())
                return;
            found = true;
            // Moved out before the erase, which ends the life of the element and of the iterator.
            json preset = std::move(*it);
            list.erase(it);
            // Clamped to the size after the erase: with three presets and position 9, two remain
            // and index 2 makes it last, as in TextChange::move.
            const auto at = std::min<size_t>(change.position, list.size());
            list.insert(list.begin() + std::ptrdiff_t(at), std::move(preset));
        });
        // A preset already at the position counts as made here, where the text way answers
        // unchanged.
        return found ? Result::made : Result::gone;
    }
    case Kind::favourite:
        if (!change.factoryPreset && findPreset(root, uuid) == nullptr)
            return Result::gone;
        // operator[] turns a null root into an object and adds the product member if absent, so a
        // factory favourite can be stored in a file that does not exist yet.
        root[kPluginCode]["favorite"] = uuid;
        return Result::made;
    }
    return Result::unchanged;
}
