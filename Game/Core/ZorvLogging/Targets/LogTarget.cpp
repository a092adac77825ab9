/*
 * Makes a C++ object usable through a plain function table: the entries, GetVersion apart, cast
 * the table's address back to the LogTarget and call its member. Registration changes under the
 * logger's mutex and the texts under the target's own; code that needs both takes the logger's
 * first. Level and groups are atomics, so their getters take no lock.
 */
#include "ZorvLogging/Targets/LogTarget.h"

namespace Zorv {
namespace {

using LogTarget = Logger::LogTarget;

/// The table entry that calls a member function. A null table gives the zero of the result.
template <auto kMember, typename Result, typename... Arguments>
Result Call(IZorvLogTarget* self, Arguments... arguments) {
    // The cast holds only for a table that is the base of a LogTarget, not for a copy of one.
    return self ? (static_cast<LogTarget*>(self)->*kMember)(arguments...) : Result();
}

constexpr IZorvLogTarget kTable = {
    .GetVersion = [](IZorvLogTarget*) { return 1; },
    .SetLevel = Call<&LogTarget::SetLevel>,
    .GetLevel = Call<&LogTarget::GetLevel>,
    .SetGroups = Call<&LogTarget::SetGroups>,
    .GetIncludedGroups = Call<&LogTarget::GetIncludedGroups>,
    .GetExcludedGroups = Call<&LogTarget::GetExcludedGroups>,
    .GetName = Call<&LogTarget::GetName>,
    .GetFormat = Call<&LogTarget::GetFormat>,
    .Register = Call<&LogTarget::Register>,
    .Unregister = Call<&LogTarget::Unregister>,
    .IsRegistered = Call<&LogTarget::IsRegistered>,
    .Write = Call<&LogTarget::Write>,
};

} // namespace

Logger::LogTarget::LogTarget(const LogTargetSettings& settings) : IZorvLogTarget(kTable) {
    TakeSettings(settings);
}

Logger::LogTarget::~LogTarget() {
    Unregister();
}

void Logger::LogTarget::Open(const LogTargetSettings& settings) {
    // Held across all three steps, so delivery does not meet the target half changed. Unregister
    // and Register lock the logger's mutex again, which therefore has to be recursive.
    const RegistrationLock lock(*this);
    Unregister();
    TakeSettings(settings);
    Register();
}

void Logger::LogTarget::Close() {
    Unregister();
}

const char* Logger::LogTarget::GetName() {
    const std::scoped_lock lock(mMutex);
    return mName.c_str();
}

const char* Logger::LogTarget::GetFormat(const LogRecord*) {
    const std::scoped_lock lock(mMutex);
    return mFormat.c_str();
}

void Logger::LogTarget::SetGroups(LogGroupMask included, LogGroupMask excluded) {
    const std::scoped_lock lock(mMutex);
    // Included 6 with excluded 2 is kept as 4.
    mIncluded = included & ~excluded;
    mExcluded = excluded;
}

void Logger::LogTarget::Register() {
    const std::scoped_lock lock(GetMutex());
    if (!mRegistered)
        RegisterTarget(this);
    mRegistered = true;
}

void Logger::LogTarget::Unregister() {
    const std::scoped_lock lock(GetMutex());
    // The exchange lets the base destructor call this again after a derived one without a second
    // removal.
    if (mRegistered.exchange(false))
        UnregisterTarget(this);
}

void Logger::LogTarget::TakeSettings(const LogTargetSettings& settings) {
    const std::scoped_lock lock(mMutex);
    mName = settings.name;
    mFormat = settings.format;
    SetLevel(settings.level);
    SetGroups(settings.included, settings.excluded);
}

} // namespace Zorv
