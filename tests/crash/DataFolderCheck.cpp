/*
 * Inspects a data folder left by a killed program the way its next start would read it, and
 * reports each problem as one line of text. The folder is fixed at construction. expectSignedIn
 * and servedBodies set what must exist and which cache contents are acceptable, so they must be
 * called before faults. faults runs the defaults check, then the store check if asked, then the
 * cache check, all appending to one list. An empty list means no fault was found.
 */
#include "crash/DataFolderCheck.h"

#include "platform/base/FileIo.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/Value.h"
#include "platform/store/SqliteDatabase.h"
#include "platform/store/SqliteStatement.h"

#include <algorithm>
#include <filesystem>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Each store is looked for under Documents; with expectSignedIn, a missing one is a fault.
const char* const kStores[] = {"chat.sqlite", "message.sqlite"};
// Folders under Library/Caches whose finished files must each equal one served body byte for byte.
const char* const kCacheFolders[] = {"WebImageCache", "KeyFileCache"};

// Files being written go under a temporary name beside their final one.
bool isTemporaryName(const std::string& name)
{
    // This is a substring match anywhere in the name, so both "a.part2" and "x.tmp-1" are skipped
    // by the cache check.
    return name.find(".tmp-") != std::string::npos || name.find(".part") != std::string::npos;
}

}  // namespace

// Neither flag nor bodies are set here; with no served bodies, every finished cache file is a
// fault.
DataFolderCheck::DataFolderCheck(std::string dataDir) : dataDir_(std::move(dataDir)) {}

DataFolderCheck& DataFolderCheck::expectSignedIn()
{
    signedIn_ = true;
    return *this;
}

DataFolderCheck& DataFolderCheck::servedBodies(std::vector<std::string> bodies)
{
    // Replaces any earlier list rather than adding to it.
    served_ = std::move(bodies);
    return *this;
}

std::vector<std::string> DataFolderCheck::faults(bool checkStores) const
{
    std::vector<std::string> found;
    checkDefaults(found);
    // `this->` is needed because the parameter checkStores hides the member function of the same
    // name.
    if (checkStores) this->checkStores(found);
    checkCaches(found);
    return found;
}

void DataFolderCheck::checkDefaults(std::vector<std::string>& faults) const
{
    const std::string folder = dataDir_ + "/Library/Preferences";
    const std::string path = folder + "/UserDefaults.json";
    std::error_code error;
    // With the error_code overload, a missing Preferences folder gives an empty loop instead of an
    // exception; rfind at 0 is a prefix test, so "UserDefaults.json.damaged-2" also counts.
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().filename().string().rfind("UserDefaults.json.damaged", 0) == 0)
            faults.push_back("the user defaults were set aside as damaged: " + entry.path().string());
    const std::optional<std::string> text = FileIo::read(path);
    // A folder that never signed in has no defaults, so absence is a fault only when signed in.
    if (!text) {
        if (signedIn_) faults.push_back("no user defaults");
        return;
    }
    const Value stored = JsonCodec::parse(*text);
    // The text must be a dictionary with format equal to the integer 1 and a dictionary of values;
    // otherwise its first 200 characters are reported and the sign-in check is skipped.
    if (!stored.isDict() || stored["format"].toInt() != 1 || !stored["values"].isDict()) {
        faults.push_back("the user defaults do not parse whole: " + text->substr(0, 200));
        return;
    }
    // Reads element 1 of the hasLogin entry as a boolean; a missing entry or false counts as a
    // lost sign-in.
    if (signedIn_ && !stored["values"]["hasLogin"][1].toBool())
        faults.push_back("the user defaults lost the sign-in: " + text->substr(0, 200));
}

void DataFolderCheck::checkStores(std::vector<std::string>& faults) const
{
    for (const char* name : kStores) {
        const std::string path = dataDir_ + "/Documents/" + name;
        // A start after a kill rolls a store's journal back; it must never find the store damaged.
        if (fs::exists(path + ".damaged")) faults.push_back(std::string(name) + " was set aside as damaged");
        if (!fs::exists(path)) {
            if (signedIn_) faults.push_back(std::string("no ") + name);
            continue;
        }
        SqliteDatabase db;
        // A store that will not open skips its integrity check but the loop goes on to the next
        // store.
        if (!db.open(path)) {
            faults.push_back(std::string(name) + " does not open as a database");
            continue;
        }
        SqliteStatement check = db.prepare("PRAGMA integrity_check");
        // A sound database answers with a single row "ok"; otherwise the first row's text is
        // reported, or the database's last error if no row came back.
        const bool ran = check.step() == SqliteStatement::Step::Row;
        if (!ran || check.columnText(0) != "ok")
            faults.push_back(std::string(name) + " fails its integrity check: " +
                             (ran ? check.columnText(0) : db.lastError()));
    }
}

void DataFolderCheck::checkCaches(std::vector<std::string>& faults) const
{
    for (const char* cache : kCacheFolders) {
        std::error_code error;
        // A cache folder that does not exist adds no faults, because the error_code form does not
        // throw.
        for (const auto& entry : fs::directory_iterator(dataDir_ + "/Library/Caches/" + cache, error)) {
            if (!entry.is_regular_file() || isTemporaryName(entry.path().filename().string())) continue;
            const std::optional<std::string> bytes = FileIo::read(entry.path().string());
            // An unreadable file is a fault too, reported with a size of 0 bytes.
            if (!bytes || std::find(served_.begin(), served_.end(), *bytes) == served_.end())
                faults.push_back("a cached file is not one the simulator served whole: " + entry.path().string() +
                                 " (" + std::to_string(bytes ? bytes->size() : 0) + " bytes)");
        }
    }
}
