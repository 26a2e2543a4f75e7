// The table of template classes: the template keys whose objects are of a class of their own.
// A new template class takes one line in TemplateClasses.cpp.
#pragma once

namespace grim {

class ClassRegistry;

// Registers every template class with its key, in the table's order.
void AddTemplateClasses(ClassRegistry& classes);

}  // namespace grim
