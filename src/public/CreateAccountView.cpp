#include "public/CreateAccountView.h"

using namespace platform;

const ClassInfo& CreateAccountView::classInfo()
{
    static const ClassInfo info("CreateAccountView", &PublicPane::classInfo());
    return info;
}
