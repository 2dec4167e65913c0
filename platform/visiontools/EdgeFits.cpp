// Line fits over OpenCV's fitLine and our own geometric circle fit.
#include "EdgeFits.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Takes its vector by value, so nth_element reorders a private copy; for an even count it returns
// the upper of the two middle values (for {1, 2, 3, 4} it returns 3), and 0 for no values.
double Median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Root mean square of the distances; empty input gives 0 rather than dividing by zero.
double Rms(const std::vector<double>& d)
{
    double sum = 0.0;
    for (double x : d)
        sum += x * x;
    return d.empty() ? 0.0 : std::sqrt(sum / double(d.size()));
}

// fitLine works on float points and writes (vx, vy, x0, y0) with a unit direction; param 0 lets
// OpenCV pick the distance constant, and 0.01 is the radius and angle accuracy. Fewer than two
// points, or a non-finite result, gives false.
bool FitLineOnce(const std::vector<cv::Point2d>& points, int method, cv::Point2d* p, cv::Point2d* d)
{
    if (points.size() < 2)
        return false;
    std::vector<cv::Point2f> pts(points.begin(), points.end());
    cv::Vec4f line;
    cv::fitLine(pts, line, method, 0, 0.01, 0.01);
    *d = {line[0], line[1]};
    *p = {line[2], line[3]};
    return std::isfinite(line[0]) && std::isfinite(line[2]);
}

// Because `d` is a unit vector, the cross product's magnitude is the perpendicular distance of `q`
// from the line.
double LineDistance(cv::Point2d q, cv::Point2d p, cv::Point2d d) { return std::fabs((q - p).cross(d)); }

// Least-squares solve of x² + y² + D·x + E·y + F = 0, set up as A·[D E F] = -(x² + y²); the centre
// is (-D/2, -E/2) and r² = cx² + cy² - F. For the unit circle about (1, 0), D = -2 and E = F = 0,
// giving centre (1, 0) and r² = 1.
bool AlgebraicCircle(const std::vector<cv::Point2d>& pts, cv::Point2d* c, double* r)
{
    cv::Mat A(int(pts.size()), 3, CV_64F), b(int(pts.size()), 1, CV_64F);
    for (int i = 0; i < int(pts.size()); ++i) {
        A.at<double>(i, 0) = pts[i].x;
        A.at<double>(i, 1) = pts[i].y;
        A.at<double>(i, 2) = 1.0;
        b.at<double>(i, 0) = -(pts[i].x * pts[i].x + pts[i].y * pts[i].y);
    }
    cv::Mat x;
    if (!cv::solve(A, b, x, cv::DECOMP_SVD))
        return false;
    *c = {-x.at<double>(0) / 2.0, -x.at<double>(1) / 2.0};
    const double rr = c->x * c->x + c->y * c->y - x.at<double>(2);
    // The negated test also rejects NaN, so an unusable solution returns false rather than a NaN
    // radius.
    if (!(rr > 0.0) || !std::isfinite(rr))
        return false;
    *r = std::sqrt(rr);
    return true;
}

// Gauss-Newton on the residuals |p - c| - r, starting from the algebraic circle. Each row of J
// holds that residual's derivatives with respect to cx, cy and r. The loop runs at most 10 steps
// and stops early once a step's norm falls below 1e-6.
void GeometricCircle(const std::vector<cv::Point2d>& pts, cv::Point2d* c, double* r)
{
    for (int iter = 0; iter < 10; ++iter) {
        cv::Matx33d JtJ = cv::Matx33d::zeros();
        cv::Vec3d Jtr(0, 0, 0);
        for (const cv::Point2d& p : pts) {
            const double dx = p.x - c->x, dy = p.y - c->y, d = std::hypot(dx, dy);
            // A point on the centre has no radial direction, so it is left out of this step.
            if (d < 1e-9)
                continue;
            const cv::Vec3d J(-dx / d, -dy / d, -1.0);
            const double res = d - *r;
            JtJ += J * J.t();
            Jtr += J * res;
        }
        cv::Vec3d step;
        // When JtJ is not positive definite the Cholesky solve fails, and the centre and radius
        // keep their last values.
        if (!cv::solve(cv::Mat(JtJ), cv::Mat(-Jtr), cv::Mat(step), cv::DECOMP_CHOLESKY))
            return;
        c->x += step[0], c->y += step[1], *r += step[2];
        if (cv::norm(step) < 1e-6)
            return;
    }
}

}  // namespace

bool FitLineRobust(const std::vector<cv::Point2d>& points, LineFit* fit)
{
    cv::Point2d p, d;
    if (!FitLineOnce(points, cv::DIST_HUBER, &p, &d))
        return false;
    std::vector<double> dist;
    for (const cv::Point2d& q : points)
        dist.push_back(LineDistance(q, p, d));
    // Keeps points within three median distances, but never a limit below 0.5 pixel, so a nearly
    // exact line keeps its points. A median of 0.1 gives a limit of 0.5; a median of 0.4 gives
    // 1.2.
    const double limit = std::max(0.5, 3.0 * Median(dist));
    fit->inliers.clear();
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (dist[i] <= limit)
            fit->inliers.push_back(points[i]);
    }
    // Least-squares refit on the kept points only; fewer than two survivors makes this return
    // false.
    if (!FitLineOnce(fit->inliers, cv::DIST_L2, &p, &d))
        return false;
    fit->point = p;
    fit->direction = d;
    dist.clear();
    for (const cv::Point2d& q : fit->inliers)
        dist.push_back(LineDistance(q, p, d));
    fit->residual = Rms(dist);
    return true;
}

bool FitCircleRobust(const std::vector<cv::Point2d>& points, CircleFit* fit)
{
    if (points.size() < 3)
        return false;
    cv::Point2d c;
    double r = 0.0;
    if (!AlgebraicCircle(points, &c, &r))
        return false;
    GeometricCircle(points, &c, &r);
    std::vector<double> dist;
    for (const cv::Point2d& q : points)
        dist.push_back(std::fabs(cv::norm(q - c) - r));
    const double limit = std::max(0.5, 3.0 * Median(dist));
    fit->inliers.clear();
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (dist[i] <= limit)
            fit->inliers.push_back(points[i]);
    }
    // The refit needs at least three survivors and a solvable algebraic start.
    if (fit->inliers.size() < 3 || !AlgebraicCircle(fit->inliers, &c, &r))
        return false;
    GeometricCircle(fit->inliers, &c, &r);
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !(r > 0.0))
        return false;
    fit->centre = c;
    fit->radius = r;
    dist.clear();
    for (const cv::Point2d& q : fit->inliers)
        dist.push_back(cv::norm(q - c) - r);
    fit->residual = Rms(dist);
    return true;
}
