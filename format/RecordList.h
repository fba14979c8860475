#pragma once

#include "model/ZelPtr.h"
#include "xml/XmlTree.h"
#include "xml/XmlWriter.h"

#include <string_view>
#include <utility>
#include <vector>

namespace QorZel {

// A record for what the node holds, in the record memory of the kit its document was loaded
// with.
template <class T, class... Args> CZelPtr<T> MakeRecord(const XmlNode& node, Args&&... args)
{
    return MakeZelIn<T>(node.Kit(), std::forward<Args>(args)...);
}

// Reads every child element of that name into a new record and appends the record only after
// its reader returned, so a failing reader leaves nothing half-built in the list.
template <class T, class Reader>
void ReadRecordList(const XmlNode& node, std::string_view name, std::vector<CZelPtr<T>>& list,
                    Reader read)
{
    for (const XmlNode& child : node.Children(name)) {
        CZelPtr<T> record = MakeRecord<T>(child);
        read(child, *record);
        list.push_back(std::move(record));
    }
}

// Reads the first child element of that name, if any, into a new record that replaces the
// handle's object only after its reader returned.
template <class T, class Reader>
void ReadOptionalRecord(const XmlNode& node, std::string_view name, CZelPtr<T>& handle, Reader read)
{
    XmlNode child = node.FirstChild(name);
    if (!child)
        return;
    CZelPtr<T> record = MakeRecord<T>(child);
    read(child, *record);
    handle = std::move(record);
}

// Reads the first wrapper element of that name, if any, into a fresh list that replaces the
// given one only after the list's reader returned.
template <class T, class Reader>
void ReadWrappedList(const XmlNode& node, std::string_view wrapper, std::vector<CZelPtr<T>>& list,
                     Reader read)
{
    XmlNode child = node.FirstChild(wrapper);
    if (!child)
        return;
    std::vector<CZelPtr<T>> fresh;
    read(child, fresh);
    list = std::move(fresh);
}

// Writes one element of that name per record, in list order.
template <class T, class Writer>
void WriteRecordList(XmlWriter& out, std::string_view name, const std::vector<CZelPtr<T>>& list,
                     Writer write)
{
    for (const auto& record : list)
        out.Element(name, [&] { write(*record, out); });
}

} // namespace QorZel
