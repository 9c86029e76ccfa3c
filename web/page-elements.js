// The page's elements that its scripts share.
export const screenArea = document.getElementById('screen');
export const canvas = document.getElementById('canvas');
export const bar = document.getElementById('bar');
export const notice = document.getElementById('notice');
export const hint = document.getElementById('hint');
export const keys = document.getElementById('keys');
export const answers = document.getElementById('answers');
export const message = document.getElementById('message');
export const context = canvas.getContext('2d');
