// The store's operations that change the user presets file. Each names the
// preset by identifier and hands the change to the user file's writer
// (UserPresetFile.h), at once or on the store's own thread; back on the
// message thread the store reloads and does what the operation does after.

#include "KelPresetController.h"

#include <juce_events/juce_events.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{
using Kind = PresetFileChange::Kind;
using Result = PresetFileChangeResult;

bool succeeded(Result result) { return result == Result::made || result == Result::unchanged; }

// Refusals that found the file other than the lists show it: they reload.
bool fileWasRead(Result result)
{
    return result == Result::made || result == Result::unchanged || result == Result::gone
           || result == Result::nameTaken;
}

PresetFileChange changeOf(Kind kind, const juce::String& identifier)
{
    PresetFileChange change;
    change.kind = kind;
    change.identifier = identifier;
    return change;
}

PresetFileChange presetChange(Kind kind, const juce::String& identifier, const juce::String& name,
                              const juce::String& note, const juce::String& url, const PresetValues& values)
{
    PresetFileChange change = changeOf(kind, identifier);
    change.name = name;
    change.note = note;
    change.url = url;
    change.values = values;
    return change;
}

// A change and the reloads after it free several copies of a large file's
// text and lists on two threads. glibc keeps freed memory in each thread's
// arena, up to a threshold that grows with the largest block freed, so
// without this a 25 MB library grew the process by about 150 MB in steps
// over 50 saves and never gave it back. A library under 4 MB leaves a few MB
// there, less than giving them back costs: every thread's freed pages fault
// in again (changes at 2,000 presets took up to twice as long). Runs on the
// store's thread, which holds each arena's lock meanwhile; the audio thread
// allocates nothing, so never waits for one.
void releaseFreedMemory(const PresetFileMemory& memory)
{
#if defined(__GLIBC__)
    constexpr size_t largeFileBytes = size_t(4) << 20;
    const std::shared_ptr<const PresetFileReading> reading = memory.latest();
    if (reading != nullptr && reading->size >= largeFileBytes)
        malloc_trim(0);
#else
    (void)memory;
#endif
}
} // namespace

const std::shared_ptr<PresetFileMemory>& KelPresetController::userMemory()
{
    size_t user = 0;
    while (user < presetFiles.size() && presetFiles[user].kind != kUserPresetKind)
        ++user;
    if (mFileMemories.size() <= user)
        mFileMemories.resize(user + 1);
    if (mFileMemories[user] == nullptr)
        mFileMemories[user] = std::make_shared<PresetFileMemory>();
    return mFileMemories[user];
}

UserPresetFileAccess KelPresetController::userFileAccess()
{
    const BusChannels buses{processor->getMainBusNumInputChannels(), processor->getMainBusNumOutputChannels()};
    return {userFile(), userMemory(), buses, maxFileBytes, writeFaults, lockWait};
}

bool KelPresetController::change(std::optional<PresetFileChange> change, ChangeDone done)
{
    if (!change)
    {
        if (done)
            done(Result::unchanged);
        return true;
    }
    if (!done)
    {
        const UserPresetFileChange made = changeUserPresetFile(userFileAccess(), *change, mUserBasis);
        finishChange(*change, made);
        return succeeded(made.result);
    }

    ++mPendingChanges;
    mChanges.post([this, access = userFileAccess(), made = std::move(*change), basis = mUserBasis,
                   alive = std::weak_ptr<char>(mAlive), done = std::move(done)]() mutable {
        UserPresetFileChange result = changeUserPresetFile(access, made, basis);
        juce::MessageManager::callAsync([this, alive, made = std::move(made), result = std::move(result),
                                         done = std::move(done)] {
            // The store goes on the message thread too: expired, it is gone.
            if (alive.expired())
                return;
            --mPendingChanges;
            finishChange(made, result);
            done(result.result);
            // After what done did (a dialog's closing reloads too).
            if (!alive.expired())
                mChanges.post([memory = userMemory()] { releaseFreedMemory(*memory); });
        });
    });
    return true;
}

void KelPresetController::finishChange(const PresetFileChange& change, const UserPresetFileChange& made)
{
    const Result result = made.result;
    if (result == Result::made)
        lastWriteFailure.reset();
    else if (made.failure)
        lastWriteFailure = made.failure;
    if (!fileWasRead(result))
        return;
    if (result == Result::made && change.kind == Kind::rename && change.identifier == getLastPresetId())
        presetNameChanged.emit(change.name, false);
    loadPresets();
    if (result != Result::made)
        return;

    switch (change.kind)
    {
    case Kind::save:
    case Kind::replace:
    case Kind::update:
        // The written preset becomes current, its values applied, as one undo step.
        if (const MRVChecked<unsigned> index = findPresetIndex(change.identifier); index.valid)
            loadPreset(index.value, true, true);
        modifiedChanged.emit(false);
        break;
    case Kind::favourite:
        // The reload chose defaultIndex afresh from the favourites of both files.
        defaultPresetChanged.emit();
        break;
    case Kind::rename:
    case Kind::remove:
    case Kind::move: break;
    }
}

juce::String KelPresetController::saveNewPreset(const juce::String& name, const juce::String& note,
                                                const juce::String& url, const PresetValues& values, ChangeDone done)
{
    const juce::String identifier = createPresetIdentifier();
    return writeUserPreset(name, note, url, identifier, values, std::move(done)) ? identifier : juce::String();
}

bool KelPresetController::replacePreset(const juce::String& identifier, const juce::String& name,
                                        const juce::String& note, const juce::String& url, const PresetValues& values,
                                        ChangeDone done)
{
    return change(presetChange(Kind::replace, identifier, name, note, url, values), std::move(done));
}

bool KelPresetController::updatePreset(const juce::String& identifier, const juce::String& url,
                                       const PresetValues& values, ChangeDone done)
{
    const MRVChecked<unsigned> index = findPresetIndex(identifier);
    if (!index.valid || presets[index.value].kind != kUserPresetKind)
        return change(std::nullopt, std::move(done));
    return change(presetChange(Kind::update, identifier, {}, {}, url, values), std::move(done));
}

bool KelPresetController::writeUserPreset(const juce::String& name, const juce::String& note, const juce::String& url,
                                          const juce::String& identifier, const PresetValues& values, ChangeDone done)
{
    return change(presetChange(Kind::save, identifier, name, note, url, values), std::move(done));
}

bool KelPresetController::editPreset(const juce::String& identifier, const juce::String& name, const juce::String& note,
                                     ChangeDone done)
{
    // Only a preset of the user file has a name and note to change there.
    const MRVChecked<unsigned> index = findPresetIndex(identifier);
    if (!index.valid || presets[index.value].kind != kUserPresetKind)
    {
        if (done)
            done(Result::gone);
        return false;
    }
    if (getPresetName(identifier).value == name && presets[index.value].note == note)
        return change(std::nullopt, std::move(done));
    return change(presetChange(Kind::rename, identifier, name, note, {}, {}), std::move(done));
}

bool KelPresetController::deletePreset(unsigned index, ChangeDone done)
{
    if (index >= presets.size())
        return change(std::nullopt, std::move(done));
    return change(changeOf(Kind::remove, presets[index].uuid), std::move(done));
}

bool KelPresetController::movePreset(unsigned index, unsigned position, ChangeDone done)
{
    if (index >= presets.size())
        return change(std::nullopt, std::move(done));
    PresetFileChange move = changeOf(Kind::move, presets[index].uuid);
    move.position = position;
    return change(std::move(move), std::move(done));
}

bool KelPresetController::setFavoritePreset(unsigned index, ChangeDone done)
{
    if (index >= presets.size() || index == defaultIndex)
        return change(std::nullopt, std::move(done));
    PresetFileChange favourite = changeOf(Kind::favourite, presets[index].uuid);
    favourite.factoryPreset = presets[index].kind == kFactoryPresetKind;
    return change(std::move(favourite), std::move(done));
}
