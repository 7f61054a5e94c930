#pragma once

#include "SimCampus.h"
#include "SimContacts.h"
#include "SimFileCache.h"
#include "SimMessages.h"
#include "SimScript.h"
#include "SimUploads.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace schoolsim {

struct SimRequest;

// Replies from the data folder. A request path is taken without its leading "/"s and without
// its query; it must consist of segments of letters, digits, ".", "-", "_" and "~" (no "."
// or ".." segments), so a request can never reach outside the folder.
// - "files/<rest>" serves the file data/files/<rest> as it is (type from its extension), or,
//   when the data folder has none, <generated>/<rest>: the files the build makes (PDFs,
//   pictures, voice clips, media), so nothing binary is kept with the data.
// - any other path P answers with data/P.json; when the request carries a field or query
//   field named in kSelectorFields with value V, data/P.V.json is tried first (the selectors
//   in their order): `method` for the media service's style, `dictType` for the subject
//   catalogues, `phone` for answers that depend on the person (the identity check),
//   `subSubject` for the school's resources of one sub-subject, `userType` for the gold
//   rankings, `businessType` for the credits mall's addresses, `publicOrgMsgId` for the
//   comments of one public-account message, `userId` for a user's notes, record and a
//   teacher's resources, `courseId` for a course's check-ins.
// - a path P without such a JSON file answers with the page data/P.html when there is one;
//   a query field `id` with value V tries data/P.V.html first (the notices' pages).
// In a JSON reply "${SIM_BASE}" stands for the simulator's own address ("http://127.0.0.1:8600/"),
// so the records it serves point back at it; a paged list answers the page asked for
// (SimPaging). Uploaded pictures are kept and served back (SimUploads). A path with no file gets 404. A request for an
// SMS code whose sign is wrong is refused before any file is read (SmsSignCheck).
class SimFixtures {
public:
    explicit SimFixtures(std::string dataDir, std::string generatedDir = {});

    SimReply replyFor(const SimRequest& request, const std::string& baseUrl) const;
    SimCampus& campus() const { return *campus_; }
    SimMessages& messages() const { return *messages_; }

    // The request path as the rule above takes it, or nothing when it is not acceptable.
    static std::optional<std::string> safePath(std::string_view path);
    static std::string contentTypeForFile(std::string_view fileName);

    static constexpr std::string_view kBasePlaceholder = "${SIM_BASE}";
    static constexpr std::string_view kSelectorFields[] = {"method", "dictType", "phone", "subSubject",
                                                              "userType", "businessType", "publicOrgMsgId",
                                                              "userId", "courseId"};
    static constexpr std::string_view kPageSelector = "id";

private:
    std::string dataDir_;
    std::string generatedDir_;
    std::unique_ptr<SimCampus> campus_ = std::make_unique<SimCampus>();
    std::unique_ptr<SimUploads> uploads_ = std::make_unique<SimUploads>();
    std::unique_ptr<SimMessages> messages_ = std::make_unique<SimMessages>();
    std::unique_ptr<SimContacts> contacts_;
    std::unique_ptr<SimFileCache> files_ = std::make_unique<SimFileCache>();

    platform::Value fixtureResult(std::string_view path, const std::string& selector) const;
};

}  // namespace schoolsim
