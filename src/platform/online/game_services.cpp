/*
 * Answers saved-game and leaderboard requests for providers that have no such service. The
 * saved-game status is fixed by NoService() when the call is made, but delivered through Later, so
 * a sign-in or sign-out in between does not change it.
 */
#include "platform/online/game_services.h"

#include "platform/core/log.h"

namespace vellaby {

std::string_view SavedGameRequestStatusName(SavedGameRequestStatus status) {
  switch (status) {
    case SavedGameRequestStatus::Success: return "Success";
    case SavedGameRequestStatus::TimeoutError: return "TimeoutError";
    case SavedGameRequestStatus::InternalError: return "InternalError";
    case SavedGameRequestStatus::AuthenticationError: return "AuthenticationError";
    case SavedGameRequestStatus::BadInputError: return "BadInputError";
  }
  // Reached only by a value outside the enum, such as 0 cast to it.
  return "InternalError";
}

void GameServices::OpenWithAutomaticConflictResolution(const std::string& filename, DataSource, ConflictResolutionStrategy,
                                                       Opened done) {
  // The metadata echoes the requested filename with isOpen false, so the callback can tell which
  // request failed.
  Later([status = NoService(), filename, done = std::move(done)] { done(status, SavedGameMetadata{filename, false, {}, 0}); });
}

void GameServices::ReadBinaryData(const SavedGameMetadata&, Read done) {
  Later([status = NoService(), done = std::move(done)] { done(status, std::nullopt); });
}

void GameServices::CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate&, std::vector<uint8_t>,
                                Opened done) {
  Later([status = NoService(), game, done = std::move(done)] { done(status, game); });
}

void GameServices::ReportScore(int64_t, const std::string&, Reported done) {
  // The callback is optional here, whereas the saved-game calls invoke theirs without a test.
  if (done) Later([done = std::move(done)] { done(false); });
}

void GameServices::ShowLeaderboardUI(const std::string&) {
  Log::Info("{} game services: no leaderboard screen on this machine", ProviderName());
}

}  // namespace vellaby
