#include "views/login/QelSchoolChooseViewController.h"

#include "platform/base/NoticeCenter.h"

using namespace platform;

const ClassInfo& QelSchoolChooseViewController::classInfo()
{
    static const ClassInfo info("QelSchoolChooseViewController", &ViewController::classInfo(), {});
    return info;
}

void QelSchoolChooseViewController::postPick(const ChineseString& entry)
{
    Value pick = Value::dict();
    pick.set("hanzi", entry.hanzi());
    pick.set("pinYin", entry.pinYin());
    pick.set("idStr", entry.idStr());
    pick.set("pinyinAllLetter", entry.pinyinAllLetter());
    Value userInfo = Value::dict();
    userInfo.set(QelSelectSchool, pick);
    NoticeCenter::shared().post(QelSchoolDidChangeNotification, Value(), userInfo);
}

ChineseString QelSchoolChooseViewController::pickOf(const Notice& notice)
{
    Value pick = notice.userInfo[QelSelectSchool];
    ChineseString entry;
    entry.setHanzi(pick["hanzi"].toText());
    entry.setPinYin(pick["pinYin"].toText());
    entry.setIdStr(pick["idStr"].toText());
    return entry;
}
