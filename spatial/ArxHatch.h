// Hatches: filling closed entities with a solid colour or a pattern, by
// building the hatch directly or through the host's hatch command; the
// pattern scale and name of a hatch; the filled area of a hatch and its
// boundary rebuilt as entities.
//
// Every operation returns 1 for success and 0 for failure; the new hatch's
// identifier comes through the last argument, set to null first. Hatches
// built directly lie in the world XY plane (normal (0, 0, 1), elevation 0),
// are associative, of style normal and of a predefined pattern; a pattern
// hatch without a colour takes colour index 7. Every object opened is
// closed before returning; a hatch that is not added to the drawing is
// deleted.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API ArxHatch {
  VARNOX_UTILITY_CLASS(ArxHatch)

  // Solid fills of one entity (an external loop), built directly. The hatch
  // is added whatever its evaluation answered; 0 for a null entity or a
  // failed append.
  static int Arx_HatchEntUseColor(AcDbObjectId ent, int colorIndex, AcDbObjectId& hatch);
  static int Arx_HatchEntUseColor(AcDbObjectId ent, AcCmColor color, AcDbObjectId& hatch);
  // Pattern fills built directly: of one entity (an external loop) or of
  // all the entities as one loop (default loop type). 0 for an empty
  // pattern name, or when the hatch does not evaluate: a scale that would
  // need too many lines prints "\n实体的填充比例不正确!" once; any other
  // failure (an open or self-crossing boundary, an unknown pattern) is
  // silent. Nothing is added then.
  static int Arx_HatchEntUsePattern(AcDbObjectId ent, CString pattern, double scale, double angle,
                                    AcDbObjectId& hatch);
  static int Arx_HatchEntUsePattern(AcDbObjectId ent, CString pattern, int colorIndex, double scale,
                                    double angle, AcDbObjectId& hatch);
  static int Arx_HatchEntUsePattern(AcDbObjectIdArray ents, CString pattern, double scale, double angle,
                                    AcDbObjectId& hatch);

  // Through the hatch command ("_HATCH" "SOLID" objects ""), CMDECHO 0
  // meanwhile and restored on every path. The drawing's last entity is
  // taken as the command's hatch: when it is a hatch it is recoloured and
  // answered with 1, otherwise 0 and it is left as it was.
  static int Arx_HatchEntUseColor2(AcDbObjectId ent, int colorIndex, AcDbObjectId& hatch);
  static int Arx_HatchEntArrUseColor(AcDbObjectIdArray ents, int colorIndex, AcDbObjectId& hatch);
  static int Arx_HatchEntArrUseColor(AcDbObjectIdArray ents, AcCmColor color, AcDbObjectId& hatch);
  // The same with "HATCH" pattern scale angle objects "" (CMDECHO is left
  // as it is).
  static int Arx_HatchEntArrUsePattern(AcDbObjectIdArray ents, CString pattern, double scale, double angle,
                                       int colorIndex, AcDbObjectId& hatch);

  // Sets the pattern scale (no re-evaluation): 1 when the host took it.
  static int Arx_SetHatchScale(AcDbObjectId hatch, double scale);
  // The pattern name (empty on failure): 1 when hatch opens as a hatch.
  static int Arx_GetHatchPatternName(AcDbObjectId hatch, CString& name);

  // The filled area from the hatch's loops: each loop's area, negated for a
  // loop without the external flag when there are several loops, summed;
  // a sum below 1e-6 is replaced by adding the areas of the associated
  // curves. A polyline loop of type 22 prints "\n此填充图案面积计算可能不正确!".
  // 1 when hatch opens as a hatch (area 0 otherwise).
  static int Arx_CalAreaOfHatch(AcDbObjectId hatch, double& area);
  // The boundary as new entities in model space, loop by loop: an open
  // lightweight polyline (linetype "Continuous") per polyline loop; lines,
  // circles, arcs and ellipses per edge (spline edges are left out). 1 when
  // hatch opens as a hatch (ids empty otherwise).
  static int Arx_GetBoundOfHatch(AcDbObjectId hatch, AcDbObjectIdArray& ids);
};
