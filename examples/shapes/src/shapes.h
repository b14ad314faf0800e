// Shapes of a small drawing library.
#pragma once

#include <string>

/* @text Introduction
   @hdline{Introduction}
   The drawing library keeps shapes of the plane: circles and rectangles, each derived from
   @tt{Shape}. The Pascal unit @tt{Geometry} adds sizes and a canvas to draw on.
*/

/* @class
   A point in the plane, in pixels from the top left corner. */
struct Point {
    /* @member
       Distance from the left edge. */
    int x;
    /* @member
       Distance from the top edge. */
    int y;
};

/*
 * @class
 * The base of every shape: a name and a position. A shape knows its area and can move
 * itself.
 */
class Shape {
public:
    /*
     * @method
     * Makes a shape at a position.
     * @parameter
     * - @tt{name} what the shape is called in listings
     * - @tt{origin} where the shape starts
     */
    Shape(const std::string& name, Point origin);
    /* @method
       Releases the shape. */
    virtual ~Shape();

    /*
     * @method
     * The area covered by the shape.
     * @return the area in square pixels
     */
    virtual double area() const = 0;

    /*
     * @method
     * Moves the shape.
     * @parameter
     * - @tt{dx} pixels to the right
     * - @tt{dy} pixels down
     */
    void move(int dx, int dy);

    /* @method
       The name given when the shape was made. */
    const std::string& name() const;

protected:
    /* @member
       Where the shape is. */
    Point origin_;

private:
    std::string name_;
};

/* @class
   A circle around its origin. */
class Circle : public Shape {
public:
    /*
     * @method
     * Makes a circle.
     * @parameter
     * - @tt{origin} the centre
     * - @tt{radius} the radius in pixels
     */
    Circle(Point origin, int radius);

    /* @method
       The area of the circle: pi times the square of the radius. */
    virtual double area() const;

    /* @member
       The radius in pixels. */
    int radius;
};

/* @class
   A rectangle whose top left corner is its origin. */
class Rectangle : public Shape {
public:
    /*
     * @method
     * Makes a rectangle.
     * @parameter
     * - @tt{origin} the top left corner
     * - @tt{width} the width in pixels
     * - @tt{height} the height in pixels
     */
    Rectangle(Point origin, int width, int height);

    /* @method
       The area of the rectangle: width times height. */
    virtual double area() const;

    /* @member
       Width in pixels. */
    int width;
    /* @member
       Height in pixels. */
    int height;
};

/*
 * @function
 * The sum of the areas of a list of shapes.
 * @parameter
 * - @tt{shapes} the first shape of the list
 * - @tt{count} how many shapes the list holds
 * @return the total area in square pixels
 */
double total_area(const Shape* const* shapes, int count);
