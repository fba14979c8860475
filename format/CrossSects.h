/*
 * Declares a reader and a writer for each level of the cross-section data, in a form that can be
 * passed as a function to the list helpers. Readers fill a record the caller has made; writers put
 * their content into an element the caller has opened.
 */
#pragma once

#include "model/ZelCrossSects.h"
#include "xml/XmlTree.h"
#include "xml/XmlWriter.h"

#include <vector>

// "CrossSects": cross sections with their stations, horizons and points, and the comments.
namespace QorZel {

void ReadCrossSects(const XmlNode& node, CZelCrossSects& crossSects);
void WriteCrossSects(const CZelCrossSects& crossSects, XmlWriter& out);

void ReadCrossSect(const XmlNode& node, CZelCrossSect& crossSect);
void WriteCrossSect(const CZelCrossSect& crossSect, XmlWriter& out);

void ReadCSStation(const XmlNode& node, CZelCSStation& station);
void WriteCSStation(const CZelCSStation& station, XmlWriter& out);

void ReadCSHorizon(const XmlNode& node, CZelCSHorizon& horizon);
void WriteCSHorizon(const CZelCSHorizon& horizon, XmlWriter& out);

void ReadCSPoint(const XmlNode& node, CZelCSPoint& point);
void WriteCSPoint(const CZelCSPoint& point, XmlWriter& out);

// These two take the whole list, since they handle the content of the one element around the
// comments.
void ReadCSComments(const XmlNode& node, std::vector<CZelPtr<CZelCSComment>>& comments);
void WriteCSComments(const std::vector<CZelPtr<CZelCSComment>>& comments, XmlWriter& out);

void ReadCSComment(const XmlNode& node, CZelCSComment& comment);
void WriteCSComment(const CZelCSComment& comment, XmlWriter& out);

} // namespace QorZel
