// Widgets of the sample.

/* @text Intro
   How to use the widgets. */

/* @class
   A thing on the screen. */
class Widget {
public:
    /* @method
       Paints the widget. */
    void draw();
    /* @method
       The size in pixels. */
    int size() const;
};

/* @class
   A widget that blinks. */
class Gadget : public Widget {
public:
    /* @method
       Blinks once. */
    void blink();
};

/* @function
   Helps with x. */
int helper(int x);
