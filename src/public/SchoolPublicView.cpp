#include "public/SchoolPublicView.h"

using namespace platform;

const ClassInfo& SchoolPublicView::classInfo()
{
    static const ClassInfo info("SchoolPublicView", &PublicPane::classInfo());
    return info;
}
