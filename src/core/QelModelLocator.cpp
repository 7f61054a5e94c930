#include "core/QelModelLocator.h"

QelModelLocator& QelModelLocator::shareModelLocator()
{
    static auto* locator = new QelModelLocator();   // never destroyed at exit
    return *locator;
}
