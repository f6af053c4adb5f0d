/*
 * Keeps named, typed values in the order their names were first set. Setters get a blank entry
 * from slot, then fill in the type and the one field that goes with it; find looks entries up by
 * name.
 */
#include "platform/analytics/propertiesnode.h"

namespace sensors_analytics {

PropertiesNode::Property &PropertiesNode::slot(const std::string &name)
{
    for (Property &p : m_properties) {
        if (p.name == name) {
            // Clears what an earlier setter left but keeps the position: SetList then SetNumber on
            // one name leaves an empty list and the number.
            p = Property();
            p.name = name;
            return p;
        }
    }
    m_properties.push_back(Property());
    m_properties.back().name = name;
    return m_properties.back();
}

const PropertiesNode::Property *PropertiesNode::find(const std::string &name) const
{
    for (const Property &p : m_properties) {
        if (p.name == name)
            return &p;
    }
    // Null means the name was never set.
    return nullptr;
}

void PropertiesNode::SetString(const std::string &name, const std::string &value)
{
    Property &p = slot(name);
    p.type = Type::String;
    p.text = value;
}

void PropertiesNode::SetNumber(const std::string &name, long long value)
{
    Property &p = slot(name);
    p.type = Type::Number;
    p.number = value;
}

void PropertiesNode::SetBool(const std::string &name, bool value)
{
    Property &p = slot(name);
    p.type = Type::Bool;
    p.flag = value;
}

void PropertiesNode::SetDateTime(const std::string &name, const std::string &value)
{
    Property &p = slot(name);
    p.type = Type::DateTime;
    // Shares the text field with SetString, so only the type tells them apart; the format isn't
    // checked here.
    p.text = value;
}

void PropertiesNode::SetList(const std::string &name, const std::vector<std::string> &values)
{
    Property &p = slot(name);
    p.type = Type::List;
    p.list = values;
}

} // namespace sensors_analytics
