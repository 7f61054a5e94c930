#pragma once

#include <string>
#include <vector>

// What a killed program left in its data folder, read as the next start reads it: the user
// defaults whole (and none set aside as damaged), each message store passing SQLite's
// integrity check (and none set aside as damaged), and every picture or file in the caches complete under its final name.
class DataFolderCheck {
public:
    explicit DataFolderCheck(std::string dataDir);

    // The signed-in user's defaults and both message stores must be there.
    DataFolderCheck& expectSignedIn();
    // The bodies of every file the simulator served: a cached file must be one of them.
    DataFolderCheck& servedBodies(std::vector<std::string> bodies);

    // The faults found, one line each; empty when the folder is whole. The stores are only
    // checked when asked: opening one after a kill would roll back its journal in the
    // program's stead.
    std::vector<std::string> faults(bool checkStores) const;

private:
    void checkDefaults(std::vector<std::string>& faults) const;
    void checkStores(std::vector<std::string>& faults) const;
    void checkCaches(std::vector<std::string>& faults) const;

    std::string dataDir_;
    bool signedIn_ = false;
    std::vector<std::string> served_;
};
