#pragma once

#include "model/ZelPtr.h"
#include "xml/XmlTree.h"
#include "xml/XmlWriter.h"

#include <string_view>
#include <vector>

namespace QorZel {

// Reads every child element of that name into a new record and appends the record only after
// its reader returned, so a failing reader leaves nothing half-built in the list.
template <class T, class Reader>
void ReadRecordList(const XmlNode& node, std::string_view name, std::vector<CZelPtr<T>>& list,
                    Reader read)
{
    for (const XmlNode& child : node.Children(name)) {
        CZelPtr<T> record = MakeZel<T>();
        read(child, *record);
        list.push_back(std::move(record));
    }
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
