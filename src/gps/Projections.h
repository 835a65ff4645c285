#pragma once
// The plane projections behind the national grids: transverse Mercator
// (Snyder's series), Gauss-Krueger by 3° zones, the New Zealand Map Grid
// polynomial and the Swiss oblique Mercator. x is the easting and y the
// northing in metres, before scale factor and false origin; angles in
// radians. Each works on the ellipsoid it is given (the selected datum's).
//
// Re-entrant computations; any thread.

struct tEllipsoid;

void TransverseMercatorForward(const tEllipsoid& ellipsoid, double originLatitude, double centralLongitude,
                               double latitude, double longitude, double& x, double& y);
void TransverseMercatorInverse(const tEllipsoid& ellipsoid, double originLatitude, double centralLongitude,
                               double x, double y, double& latitude, double& longitude);

// Transverse Mercator in the 3° zone of the longitude: x carries 1000000 per
// zone east of centralLongitude (zone 0 up to 1.5° east of it, at most 10).
void GaussKrugerForward(const tEllipsoid& ellipsoid, double originLatitude, double centralLongitude,
                        double latitude, double longitude, double& x, double& y);
void GaussKrugerInverse(const tEllipsoid& ellipsoid, double originLatitude, double centralLongitude, double x,
                        double y, double& latitude, double& longitude);

// Defined south of 10° S only; elsewhere both results are kNoProjection.
void NZMGForward(const tEllipsoid& ellipsoid, double originLatitude, double centralLongitude, double latitude,
                 double longitude, double& x, double& y);
void NZMGInverse(const tEllipsoid& ellipsoid, double originLatitude, double centralLongitude, double x,
                 double y, double& latitude, double& longitude);

void SwissForward(const tEllipsoid& ellipsoid, double originLatitude, double centralLongitude,
                  double latitude, double longitude, double& x, double& y);
void SwissInverse(const tEllipsoid& ellipsoid, double originLatitude, double centralLongitude, double x,
                  double y, double& latitude, double& longitude);

// A plane coordinate no grid box accepts.
inline constexpr double kNoProjection = -2147483648.0;

// Into -π..π by at most one turn.
double WrapAngle(double radians);
