// Plane and space vectors, and the lists of points put off for later.
#include <cmath>

#include "voklib/tin.hpp"

namespace vok {

Vec2 Vec2Sub(Vec2 u, Vec2 v) { return {u.x - v.x, u.y - v.y}; }
double Vec2Dot(Vec2 u, Vec2 v) { return u.x * v.x + u.y * v.y; }
double Vec2Cross(Vec2 u, Vec2 v) { return u.x * v.y - u.y * v.x; }
Vec2 Vec2Scale(Vec2 u, double len) {
  const double n2 = u.x * u.x + u.y * u.y;
  if (n2 == 0) return u;
  const double f = len / std::sqrt(n2);
  return {u.x * f, u.y * f};
}
Vec3 Vec3Sub(const TinPoint& p, const TinPoint& q) {
  return {p.x - q.x, p.y - q.y, static_cast<double>(p.z) - static_cast<double>(q.z)};
}
double Vec3Dot(Vec3 u, Vec3 v) { return u.x * v.x + u.y * v.y + u.z * v.z; }
Vec3 Vec3Cross(Vec3 u, Vec3 v) { return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x}; }
Vec3 Vec3Scale(Vec3 u, double len) {
  const double n2 = u.x * u.x + u.y * u.y + u.z * u.z;
  if (n2 == 0) return u;
  const double f = len / std::sqrt(n2);
  return {u.x * f, u.y * f, u.z * f};
}

double CircleParam(Vec2 u, Vec2 v, Vec2 w) {
  const double uu = Vec2Dot(u, u), vv = Vec2Dot(v, v), ww = Vec2Dot(w, w);
  return (uu * Vec2Cross(w, v) + vv * Vec2Cross(u, w)) / (ww * Vec2Cross(u, v));
}

TIN_PointNode* PointListPushFront(TIN_PointList& list, std::int64_t tag, const TinPoint& point) {
  list.nodes.push_front(TIN_PointNode{point, tag});
  ++list.count;
  return &list.nodes.front();
}

TIN_PointNode* PointListPushBack(TIN_PointList& list, std::int64_t tag, const TinPoint& point) {
  list.nodes.push_back(TIN_PointNode{point, tag});
  ++list.count;
  return &list.nodes.back();
}

std::optional<TIN_PointNode> PointListPopFront(TIN_PointList& list) {
  if (list.nodes.empty()) return std::nullopt;
  TIN_PointNode n = list.nodes.front();
  list.nodes.pop_front();
  --list.count;
  return n;
}

std::optional<TIN_PointNode> PointListPopBack(TIN_PointList& list) {
  if (list.nodes.empty()) return std::nullopt;
  TIN_PointNode n = list.nodes.back();
  list.nodes.pop_back();
  --list.count;
  return n;
}

TIN_PointNode* TIN_PushPointFront(TIN_Object* tin, const TinPoint& point) {
  tin->pointList.push_front(TIN_PointNode{point, reinterpret_cast<std::intptr_t>(tin)});
  return &tin->pointList.front();
}

TIN_PointNode* TIN_PushPoint(TIN_Object* tin, const TinPoint& point) {
  tin->pointList.push_back(TIN_PointNode{point, reinterpret_cast<std::intptr_t>(tin)});
  return &tin->pointList.back();
}

std::optional<TIN_PointNode> TIN_PopPoint(TIN_Object* tin) {
  if (tin->pointList.empty()) return std::nullopt;
  TIN_PointNode n = tin->pointList.back();
  tin->pointList.pop_back();
  return n;
}

int TIN_FreePoint(std::optional<TIN_PointNode>& node) {
  node.reset();
  return 0;
}

}  // namespace vok
