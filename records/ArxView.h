// The view of the current viewport: zooming to a window or to an entity,
// reading the current view, and the pixel position of a drawing point.
// Every value comes from and goes to the host's view variables and its
// current-view call; nothing is stored.
//
// Points named center and pt are user coordinates (UCS) of which only x and
// y are used.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API ArxView {
  VARNOX_UTILITY_CLASS(ArxView)

  // Makes the current view show the window of that centre, width and
  // height (negative sizes count as their absolute values), keeping the
  // view's direction, target, twist, lens length and clipping. A window of
  // no height is shown with the height its width takes in the viewport; one
  // of no size at all leaves the view as it was.
  static void Arx_ZoomViewOfWH(AcGePoint3d center, double width, double height);
  // Zooms to the entity's extents enlarged factor times about their centre
  // (a factor of 0 or less counts as 1) and redraws the entity in the
  // host's redraw mode redrawMode. 1, or 0 when the entity cannot be
  // opened; extents that cannot be had leave the view as it was.
  static int Arx_DispEntToView(AcDbObjectId id, int redrawMode, int factor);
  // Fills view from the current view settings: clipping and perspective
  // modes, clip distances, centre (display coordinates), lens length,
  // target and direction (world), height, twist; the width is always 1.0
  // and the paper space flag is left as it was.
  static void Arx_getCurView(AcDbViewTableRecord& view);
  // The pixel of pt in the current viewport: the origin is its upper left
  // corner, x grows to the right and y downwards; the position is truncated
  // toward zero (and held within the range of a long).
  static void Arx_AcGePtToScreen(AcGePoint3d pt, CPoint& screenPt);
};
