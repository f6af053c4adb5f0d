#pragma once
// The properties of one event or profile update, set by name. A later setter with the same
// name replaces the earlier value (and its type) in place; names keep their first position.

#include <map>
#include <string>
#include <vector>

namespace sensors_analytics {

class PropertiesNode
{
public:
    enum class Type { String, Number, Bool, DateTime, List };

    struct Property
    {
        std::string name;
        Type type = Type::String;
        std::string text;               // String and DateTime
        long long number = 0;           // Number
        bool flag = false;              // Bool
        std::vector<std::string> list;  // List
    };

    void SetString(const std::string &name, const std::string &value);
    void SetNumber(const std::string &name, long long value);
    void SetBool(const std::string &name, bool value);
    // "yyyy-MM-dd hh:mm:ss" (or any text the caller formatted); kept as given.
    void SetDateTime(const std::string &name, const std::string &value);
    void SetList(const std::string &name, const std::vector<std::string> &values);

    const std::vector<Property> &properties() const { return m_properties; }
    const Property *find(const std::string &name) const;
    bool empty() const { return m_properties.empty(); }

private:
    Property &slot(const std::string &name);

    std::vector<Property> m_properties;
};

} // namespace sensors_analytics
